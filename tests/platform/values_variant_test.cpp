/*
 * Checks a value that holds one of several kinds, or nothing, and converts on reading.
 * Constructors fix the kind, and the As methods convert from it: unassigned and null values read
 * as zero, empty or false, while text that does not fit raises EConvertError. Equality follows its
 * own rules and does not go through those conversions.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/variant.h"

namespace {

TEST(Variant, KindsAndEmptiness) {
  EXPECT_TRUE(Variant().IsUnassigned());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_TRUE(Variant::Null().IsEmpty());
  // Zero is a value; only unassigned and null count as empty.
  EXPECT_FALSE(Variant(0).IsEmpty());
  EXPECT_EQ(Variant(5).kind(), Variant::Kind::Int);
  // Both integer widths share one kind, so callers need not tell them apart.
  EXPECT_EQ(Variant(int64_t(5)).kind(), Variant::Kind::Int);
  EXPECT_EQ(Variant(2.5).kind(), Variant::Kind::Double);
  EXPECT_EQ(Variant(true).kind(), Variant::Kind::Bool);
  EXPECT_EQ(Variant("x").kind(), Variant::Kind::Text);
  EXPECT_EQ(Variant(TDateTime(1.5)).kind(), Variant::Kind::DateTime);
}

TEST(Variant, NullReadsAsZeroEmptyAndFalse) {
  for (const Variant& v : {Variant(), Variant::Null()}) {
    EXPECT_EQ(v.AsString(), "");
    EXPECT_EQ(v.AsInt64(), 0);
    EXPECT_EQ(v.AsDouble(), 0.0);
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(v.AsDateTime().Val, 0.0);
  }
}

TEST(Variant, ConversionsBetweenKinds) {
  EXPECT_EQ(Variant(int64_t(-9000000000LL)).AsString(), "-9000000000");
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  EXPECT_EQ(Variant(100.0).AsString(), "100");
  EXPECT_EQ(Variant(1e20).AsString(), "1e+20");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(EncodeDate(2024, 2, 9)).AsString(), "09/02/2024");
  EXPECT_EQ(Variant(EncodeDateTime(2024, 2, 9, 8, 5, 0)).AsString(), "09/02/2024 08:05:00");

  EXPECT_EQ(Variant(2.5).AsInt64(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInt64(), 4);
  EXPECT_EQ(Variant(-2.7).AsInt64(), -3);
  EXPECT_EQ(Variant(" 42").AsInteger(), 42);
  EXPECT_EQ(Variant(true).AsInt64(), 1);
  EXPECT_THROW(Variant("4x").AsInt64(), EConvertError);
  // Empty text is not treated like null: null reads as 0, but "" is a failed conversion.
  EXPECT_THROW(Variant("").AsInt64(), EConvertError);
  // The value is beyond the 64-bit range, so it raises rather than being cut to some integer.
  EXPECT_THROW(Variant(1e300).AsInt64(), EConvertError);

  EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
  EXPECT_EQ(Variant("2.5").AsDouble(), 2.5);  // what AsString writes reads back
  EXPECT_EQ(Variant(7).AsDouble(), 7.0);
  EXPECT_THROW(Variant("dos").AsDouble(), EConvertError);
  // The text must carry enough digits to give back exactly the same double, so the comparison has
  // no tolerance.
  for (double d : {0.1, 1.0 / 3, -123456.789, 1e-7, 1e20}) EXPECT_EQ(Variant(Variant(d).AsString()).AsDouble(), d);

  EXPECT_TRUE(Variant("True").AsBool());
  EXPECT_FALSE(Variant("false").AsBool());
  EXPECT_TRUE(Variant("1").AsBool());
  EXPECT_FALSE(Variant("0").AsBool());
  EXPECT_TRUE(Variant(-1).AsBool());
  EXPECT_THROW(Variant("quizá").AsBool(), EConvertError);

  // Seconds left out of the text read as 0.
  EXPECT_EQ(Variant("09/02/2024 08:05").AsDateTime().Val, EncodeDateTime(2024, 2, 9, 8, 5, 0).Val);
  // A number is taken directly as the date's value, but a boolean is refused below.
  EXPECT_EQ(Variant(45351).AsDateTime().Val, 45351.0);
  EXPECT_THROW(Variant("ayer").AsDateTime(), EConvertError);
  EXPECT_THROW(Variant(true).AsDateTime(), EConvertError);
}

TEST(Variant, Equality) {
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_EQ(Variant(), Variant());
  EXPECT_FALSE(Variant() == Variant::Null());
  // Numbers compare across integer and double, but text and booleans do not equal a number, even
  // where converting would match.
  EXPECT_FALSE(Variant("1") == Variant(1));
  EXPECT_FALSE(Variant(1) == Variant(2));
  EXPECT_FALSE(Variant(true) == Variant(1));
  EXPECT_EQ(Variant(int64_t(9007199254740993LL)), Variant(int64_t(9007199254740993LL)));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. Comparing two integers as doubles
  // would round it to 2^53 and make these equal.
  EXPECT_FALSE(Variant(int64_t(9007199254740993LL)) == Variant(int64_t(9007199254740992LL)));
}

}  // namespace
