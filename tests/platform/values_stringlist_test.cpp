/*
 * Exercises a string list that is also read and written as text, as delimited items and as
 * name=value pairs. These views share one set of lines, so a setter replaces or edits the lines
 * and the getters rebuild their text from them. Settings such as LineBreak, StrictDelimiter,
 * CaseSensitive and Duplicates change how later calls behave, so the order of assignments inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/stringlist.h"

namespace {

TEST(StringList, AddInsertDeleteAndBounds) {
  TStringList l;
  EXPECT_EQ(l.Add("b"), 0);
  EXPECT_EQ(l.Add("a"), 1);
  l.Insert(0, "z");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"z", "b", "a"}));
  l.Delete(1);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"z", "a"}));
  // Two lines are left, so 0 and 1 are the valid indexes; an index outside the list raises instead
  // of touching memory.
  EXPECT_THROW(l[2], EListError);
  EXPECT_THROW(l[-1], EListError);
  EXPECT_THROW(l.Delete(2), EListError);
  EXPECT_THROW(l.Insert(3, "x"), EListError);
  const TStringList& c = l;
  EXPECT_THROW(c[5], EListError);
  TStringList other{"x", "y"};
  l.Append(other);
  // Appending a list to itself must copy the lines it had at the start: 2 + 2 gives 4, then
  // doubling gives 8. Looping until the end of the growing list would not finish.
  l.Append(l);
  EXPECT_EQ(l.Count(), 8);
}

TEST(StringList, EveryChangeBumpsTheVersion) {
  TStringList l{"a", "b"};
  unsigned long v = l.Version();
  // Moves v up to the current version on each call, so a check covers only what happened since the
  // previous check.
  auto changed = [&] {
    bool c = l.Version() != v;
    v = l.Version();
    return c;
  };
  l.Add("c");
  EXPECT_TRUE(changed());
  l.Insert(0, "d");
  EXPECT_TRUE(changed());
  l.Delete(0);
  EXPECT_TRUE(changed());
  l[0] = "x";
  EXPECT_TRUE(changed());
  l.SetText("p\r\nq");
  EXPECT_TRUE(changed());
  l.SetCommaText("r,s");
  EXPECT_TRUE(changed());
  l.SetValue("k", "v");
  EXPECT_TRUE(changed());
  l.Sort();
  EXPECT_TRUE(changed());
  l.Append(TStringList{"t"});
  EXPECT_TRUE(changed());
  l.Clear();
  EXPECT_TRUE(changed());
  (void)l.Text();
  EXPECT_FALSE(changed());
}

TEST(StringList, TextJoinsWithLineBreaksAndSplitsOnAnyOfThem) {
  TStringList l{"SELECT X AS A", "FROM Y"};
  EXPECT_EQ(l.Text(), "SELECT X AS A\r\nFROM Y\r\n");
  l.LineBreak = "\n";
  EXPECT_EQ(l.Text(), "SELECT X AS A\nFROM Y\n");
  // Only \r\n counts as one break, so "a\n\r" holds two breaks and gives an empty second line. A
  // break at the very end closes its line without starting another, which is why "\n" gives one
  // empty line.
  struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\n\r", {"a", ""}},
  };
  for (const auto& c : cases) {
    l.SetText(c.text);
    EXPECT_EQ(l.Lines(), c.lines) << c.text;
  }
}

TEST(StringList, CommaTextQuotesOnlyWhatNeedsIt) {
  // A lone empty item is written as a pair of quotes to tell it from an empty list. Between
  // commas, an empty item needs no quotes.
  struct {
    std::vector<std::string> items;
    const char* text;
  } cases[] = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b"},
      {{""}, "\"\""},
      {{}, ""},
      {{"ñandú", "€"}, "ñandú,€"},
  };
  for (const auto& c : cases) {
    TStringList l;
    for (const auto& s : c.items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(back.Lines(), c.items) << c.text;
  }
  TStringList l;
  // Without StrictDelimiter, blanks outside quotes separate items too, and the trailing comma
  // leaves an empty last item.
  l.SetCommaText(" a b , \"c d\" ,e,");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "b", "c d", "e", ""}));
  l.StrictDelimiter = true;
  l.Delimiter = ';';
  l.SetDelimitedText("a b;c");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a b", "c"}));
  EXPECT_EQ(l.DelimitedText(), "a b;c");
  // The strict setting still holds here, so the blank in "a b" needs no quotes even with a comma
  // as delimiter.
  EXPECT_EQ(l.CommaText(), "a b,c");
  EXPECT_EQ(l.Delimiter, ';');  // CommaText leaves the list's own settings alone
}

TEST(StringList, NamesAndValues) {
  TStringList l{"Host=srv", "port=3050", "plain", "Empty=", "Expr=a=b"};
  EXPECT_EQ(l.Values("HOST"), "srv");
  EXPECT_EQ(l.Values("Port"), "3050");
  EXPECT_EQ(l.Values("plain"), "");
  EXPECT_EQ(l.Values("missing"), "");
  // The name ends at the first equals sign; later ones belong to the value.
  EXPECT_EQ(l.Values("Expr"), "a=b");
  EXPECT_EQ(l.IndexOfName("empty"), 3);
  EXPECT_EQ(l.Names(4), "Expr");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(2), "");
  l.SetValue("PORT", "3051");
  // The name is found regardless of case, but the line is rewritten with the caller's spelling.
  EXPECT_EQ(l[1], "PORT=3051");
  l.SetValue("new", "1");
  EXPECT_EQ(l[l.Count() - 1], "new=1");
  // Setting an empty value removes the line, and does nothing if the name is absent: 5 lines, plus
  // "new", minus "Host", leaves 5.
  l.SetValue("host", "");
  EXPECT_EQ(l.IndexOfName("host"), -1);
  l.SetValue("absent", "");
  EXPECT_EQ(l.Count(), 5);
  l.CaseSensitive = true;
  EXPECT_EQ(l.IndexOfName("expr"), -1);
  EXPECT_EQ(l.IndexOf("plain"), 1);
  EXPECT_EQ(l.IndexOf("PLAIN"), -1);
}

TEST(StringList, SortedListsKeepOrderAndHonourDuplicates) {
  TStringList l;
  l.SetSorted(true);
  // Order ignores case and puts ñ between n and o, which a plain byte comparison would not. "PERA"
  // equals "pera" under that order and is dropped by default.
  for (const char* s : {"pera", "Manzana", "ñame", "nabo", "oca", "PERA"}) l.Add(s);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"Manzana", "nabo", "ñame", "oca", "pera"}));  // PERA ignored
  EXPECT_EQ(l.IndexOf("OCA"), 3);
  EXPECT_EQ(l.IndexOf("zz"), -1);
  // A sorted list picks the position itself, so a caller may not choose one.
  EXPECT_THROW(l.Insert(0, "x"), EListError);

  l.Duplicates = TStringList::Dup::Error;
  EXPECT_THROW(l.Add("Pera"), EListError);
  l.Duplicates = TStringList::Dup::Accept;
  l.Add("Pera");
  EXPECT_EQ(l.Count(), 6);

  TStringList kv;
  kv.SetSorted(true);
  kv.Add("b=2");
  kv.Add("c=3");
  kv.SetValue("b", "9");  // still sorted after the change
  // A new name goes to its sorted place, here the front, not to the end.
  kv.SetValue("a", "1");
  EXPECT_EQ(kv.Lines(), (std::vector<std::string>{"a=1", "b=9", "c=3"}));

  TStringList u{"c", "A", "b"};
  u.Sort();
  EXPECT_EQ(u.Lines(), (std::vector<std::string>{"A", "b", "c"}));
}

}  // namespace
