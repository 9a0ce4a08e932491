// Request bodies written byte for byte as the channel peer expects them, and
// replies of every shape walked without ever reading past what is there.
#include "channel/xmlrpc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The availability update of two rooms over three days: all room structs in
// one value, all day structs of a room in one value, a room id without a type
// element, and an empty struct for a day without a row.
TEST(XmlRpcWriter, AvailabilityUpdateBodyMatchesThePeersText) {
  // The writer supplies the outer text itself: the constructor's name ends up in methodName, and
  // Finish adds the closing params and methodCall. Callers write just the params in between.
  TXmlRpcWriter w("update_avail");
  w.StringParam("abc-123").StringParam("1042").StringParam("10/03/2027");
  // This last value stays open across the whole loop below, so both room structs land inside it.
  // Opening it per room would give one value for each room, which is another body.
  w.Open("param").Open("value").Open("array").Open("data").Open("value");
  // A place in avail is all that tells which day a figure belongs to, since the day structs carry
  // no date.
  struct Room {
    int id;
    std::vector<int> avail;
  };  // -1: no row for that day
  // The missing day falls in the middle for room 9 and first for room 10. {3, -1, 0} must give
  // avail 3, an empty struct, avail 0; {-1, 2, 5} must begin with the empty struct.
  for (const Room& r : {Room{9, {3, -1, 0}}, Room{10, {-1, 2, 5}}}) {
    // Number writes bare digits, giving <value>9</value>, while Element("int", units) further down
    // gives <value><int>3</int></value>. The two are not interchangeable here, as the comparison
    // is on exact text.
    w.Open("struct").Open("member").Element("name", "id").Open("value").Number(r.id).Close("value").Close("member");
    w.Open("member").Element("name", "days").Open("value").Open("array").Open("data").Open("value");
    for (int units : r.avail) {
      // The struct is opened and closed whatever units holds, because a day without a figure must
      // still take its place. Leaving it out would move the later days of that room one day
      // forward in the list.
      w.Open("struct");
      // Zero is a real figure (no units on offer) and must be written; only a negative entry means
      // no row. With "> 0" the third day of room 9 would lose its avail member.
      if (units >= 0)
        w.Open("member").Element("name", "avail").Open("value").Element("int", units).Close("value").Close("member");
      w.Close("struct");
    }
    w.Close("value").Close("data").Close("array").Close("value").Close("member").Close("struct");
  }
  // Closes run in the reverse order of the opens on the line before the loop; the writer throws if
  // a name is not that of the innermost open element.
  w.Close("value").Close("data").Close("array").Close("value").Close("param");

  // The first piece has to be a std::string, since two string literals cannot be joined with +.
  // The split follows the elements and adds no characters.
  std::string expected =
      std::string("<methodCall>") + "<methodName>update_avail</methodName>" + "<params>" +
      "<param><value><string>abc-123</string></value></param>" + "<param><value><string>1042</string></value></param>" +
      "<param><value><string>10/03/2027</string></value></param>" + "<param><value><array><data><value>" + "<struct>" +
      "<member><name>id</name><value>" + "9" + "</value></member>" +
      "<member><name>days</name><value><array><data><value>" +
      "<struct><member><name>avail</name><value><int>3</int></value></member></struct>" + "<struct></struct>" +
      "<struct><member><name>avail</name><value><int>0</int></value></member></struct>" +
      "</value></data></array></value></member>" + "</struct>" + "<struct>" + "<member><name>id</name><value>" + "10" +
      "</value></member>" + "<member><name>days</name><value><array><data><value>" + "<struct></struct>" +
      "<struct><member><name>avail</name><value><int>2</int></value></member></struct>" +
      "<struct><member><name>avail</name><value><int>5</int></value></member></struct>" +
      "</value></data></array></value></member>" + "</struct>" + "</value></data></array></value></param>" +
      "</params>" + "</methodCall>";
  // The whole text is compared, so an XML declaration, an indent or a line break between elements
  // would also make this fail.
  EXPECT_EQ(w.Finish(), expected);
}

// The availability download for one room: an array standing directly in the
// param, without a value around it.
TEST(XmlRpcWriter, AvailabilityDownloadBodyHasABareArrayParam) {
  TXmlRpcWriter w("fetch_rooms_values");
  w.StringParam("tok").StringParam("7").StringParam("01/02/2027").StringParam("28/02/2027");
  // The writer checks that elements balance, not that they form a usual XML-RPC shape, so it
  // accepts an array straight under param. Whether a value stands around it is up to the caller.
  w.Open("param")
      .Open("array")
      .Open("data")
      .Open("value")
      .Element("int", 512)
      .Close("value")
      .Close("data")
      .Close("array")
      .Close("param");
  EXPECT_EQ(w.Finish(), "<methodCall><methodName>fetch_rooms_values</methodName><params>"
                        "<param><value><string>tok</string></value></param>"
                        "<param><value><string>7</string></value></param>"
                        "<param><value><string>01/02/2027</string></value></param>"
                        "<param><value><string>28/02/2027</string></value></param>"
                        "<param><array><data><value><int>512</int></value></data></array></param>"
                        "</params></methodCall>");
}

// Rate prices: an int param, a struct whose member names are room ids, and
// doubles written as the caller formatted them.
TEST(XmlRpcWriter, RatePricesBodyMatchesThePeersText) {
  TXmlRpcWriter w("update_plan_prices");
  // Params are told apart by position alone, so the order of these chained calls is part of the
  // message.
  w.StringParam("tok").StringParam("7").IntParam(33).StringParam("13/12/2026");
  w.Open("param").Open("value").Open("struct");
  // The room id is the member's name here, so it goes in as text, unlike the availability update
  // where it is the value of a member called id.
  w.Open("member").Element("name", "401").Open("value").Open("array").Open("data");
  // Element takes ready-made text as well as numbers. "110.00" and "0.50" keep their trailing
  // zeros because nothing converts them on the way. Each price gets a value of its own, whereas
  // the day structs of an availability update share one.
  for (const char* price : {"110.00", "0.50"}) w.Open("value").Element("double", price).Close("value");
  w.Close("data").Close("array").Close("value").Close("member");
  w.Close("struct").Close("value").Close("param");
  EXPECT_EQ(w.Finish(), "<methodCall><methodName>update_plan_prices</methodName><params>"
                        "<param><value><string>tok</string></value></param>"
                        "<param><value><string>7</string></value></param>"
                        "<param><value><int>33</int></value></param>"
                        "<param><value><string>13/12/2026</string></value></param>"
                        "<param><value><struct>"
                        "<member><name>401</name><value><array><data>"
                        "<value><double>110.00</double></value><value><double>0.50</double></value>"
                        "</data></array></value></member>"
                        "</struct></value></param>"
                        "</params></methodCall>");
}

// The one-room update of the older databases and the token request, whose
// texts are fixed by the peer as well.
TEST(XmlRpcWriter, SingleRoomUpdateAndTokenBodiesMatchThePeersText) {
  // The same nesting as the update of two rooms above, for one room and one day and written as a
  // single chain: each call returns the writer.
  TXmlRpcWriter avail("update_avail");
  avail.StringParam("T0K").StringParam("12").StringParam("10/03/2027");
  avail.Open("param")
      .Open("value")
      .Open("array")
      .Open("data")
      .Open("value")
      .Open("struct")
      .Open("member")
      .Element("name", "id")
      .Open("value")
      .Number(77)
      .Close("value")
      .Close("member")
      .Open("member")
      .Element("name", "days")
      .Open("value")
      .Open("array")
      .Open("data")
      .Open("value")
      .Open("struct")
      .Open("member")
      .Element("name", "avail")
      .Open("value")
      .Element("int", -2)
      .Close("value")
      .Close("member")
      .Close("struct")
      .Close("value")
      .Close("data")
      .Close("array")
      .Close("value")
      .Close("member")
      .Close("struct")
      .Close("value")
      .Close("data")
      .Close("array")
      .Close("value")
      .Close("param");
  // A negative count is written as given: -2 becomes <int>-2</int>. The writer does no clamping,
  // so a caller that must not send less than 0 has to limit the figure before it gets here.
  EXPECT_EQ(
      avail.Finish(),
      std::string("<methodCall>") + "<methodName>update_avail</methodName>" + "<params>" +
          "<param><value><string>T0K</string></value></param>" + "<param><value><string>12</string></value></param>" +
          "<param><value><string>10/03/2027</string></value></param>" + "<param>" + "<value><array><data><value>" +
          "<struct>" + "<member>" + "<name>id</name>" + "<value>" + "77" + "</value>" + "</member>" + "<member>" +
          "<name>days</name>" + "<value><array><data><value>" + "<struct>" + "<member>" + "<name>avail</name>" +
          "<value><int>" + "-2" + "</int></value>" + "</member>" + "</struct>" + "</value></data></array></value>" +
          "</member>" + "</struct>" + "</value></data></array></value>" + "</param>" + "</params>" + "</methodCall>");

  // This call has no token or hotel to lead with, just three strings. Their order (user, password,
  // key) is the one the sync test finds in the request its fake account received.
  TXmlRpcWriter token("acquire_token");
  token.StringParam("user").StringParam("pass").StringParam("key");
  EXPECT_EQ(token.Finish(), "<methodCall><methodName>acquire_token</methodName><params>"
                            "<param><value><string>user</string></value></param>"
                            "<param><value><string>pass</string></value></param>"
                            "<param><value><string>key</string></value></param>"
                            "</params></methodCall>");
}

// The short calls: string and int params in the order the peer reads them,
// and an array holding one int inside a value.
TEST(XmlRpcWriter, ShortCallBodiesMatchThePeersText) {
  // The other calls of this test begin with these same two params, so their expected texts are
  // built from shared pieces.
  const std::string token = "<param><value><string>abc-123</string></value></param>";
  const std::string hotel = "<param><value><string>1042</string></value></param>";
  // The method name serves the failure trace; the comparison is between body and expected.
  struct Case {
    std::string method;
    std::string body;
    std::string expected;
  };
  std::vector<Case> cases;

  TXmlRpcWriter rooms("fetch_rooms");
  rooms.StringParam("abc-123").StringParam("1042");
  cases.push_back(
      {"fetch_rooms", rooms.Finish(),
       "<methodCall><methodName>fetch_rooms</methodName><params>" + token + hotel + "</params></methodCall>"});

  // The booking number goes in as text through Element here and as a number through IntParam in
  // the card request below; both must come out as the same digits.
  TXmlRpcWriter mark("mark_bookings");
  mark.StringParam("abc-123").StringParam("1042");
  mark.Open("param")
      .Open("value")
      .Open("array")
      .Open("data")
      .Open("value")
      .Element("int", "1565881239")
      .Close("value")
      .Close("data")
      .Close("array")
      .Close("value")
      .Close("param");
  cases.push_back({"mark_bookings", mark.Finish(),
                   "<methodCall><methodName>mark_bookings</methodName><params>" + token + hotel +
                       "<param><value><array><data><value><int>1565881239</int></value></data></array></value>"
                       "</param></params></methodCall>"});

  // An int between strings: the number carries its int element even though the hotel id before it
  // travels as a string.
  TXmlRpcWriter card("fetch_ccard");
  card.StringParam("abc-123").StringParam("1042").IntParam(1565881239).StringParam("pw");
  cases.push_back({"fetch_ccard", card.Finish(),
                   "<methodCall><methodName>fetch_ccard</methodName><params>" + token + hotel +
                       "<param><value><int>1565881239</int></value></param>"
                       "<param><value><string>pw</string></value></param></params></methodCall>"});

  // Zeros are written out as <int>0</int>. Dropping them as if they were defaults would leave the
  // call two params short.
  TXmlRpcWriter bookings("fetch_new_bookings");
  bookings.StringParam("abc-123").StringParam("1042").IntParam(0).IntParam(0);
  cases.push_back({"fetch_new_bookings", bookings.Finish(),
                   "<methodCall><methodName>fetch_new_bookings</methodName><params>" + token + hotel +
                       "<param><value><int>0</int></value></param><param><value><int>0</int></value></param>"
                       "</params></methodCall>"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(c.body, c.expected);
  }
}

// Runs values through StringParam and compares the whole body. What XML can carry is written,
// escaped where needed; what it cannot carry makes the writer throw instead of producing a body
// the peer could not parse.
TEST(XmlRpcWriter, EscapesOnlyWhatXmlNeedsAndRefusesControlCharacters) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Quotes stay as they are because these values stand in element text, not in attributes.
  // "<x>&amp;" is taken as raw text, so its ampersand is escaped again into &amp;amp;; left alone,
  // it would read back as a plain "&". Tab, line feed and carriage return are the control
  // characters below 0x20 that XML 1.0 allows.
  const std::vector<Case> cases = {
      {"plain-Text_09 /:.,;'\"", "plain-Text_09 /:.,;'\""},
      {"ñandú €", "ñandú €"},
      {"a&b", "a&amp;b"},
      {"<x>&amp;", "&lt;x&gt;&amp;amp;"},
      {"line\nbreak\ttab\r", "line\nbreak\ttab\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TXmlRpcWriter w("fetch_ccard");
    w.StringParam(c.value);
    EXPECT_EQ(w.Finish(), "<methodCall><methodName>fetch_ccard</methodName><params><param><value><string>" + c.written +
                              "</string></value></param></params></methodCall>");
  }

  TXmlRpcWriter w("fetch_ccard");
  try {
    // The hex escape ends at 01 because "p" is not a hex digit. XML 1.0 has no way to write
    // character 1, not even as a numeric reference, so it cannot be escaped and has to be refused.
    w.StringParam(std::string("secret\x01pw"));
    FAIL() << "a control character was written";
  } catch (const EXmlRpcValue& e) {
    // StringParam also carries passwords and tokens, and exception texts tend to end up in logs.
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the message must not show the value";
  }
}

// What the escaping writes must read back as the value that was given.
TEST(XmlRpcWriter, EscapedValueReadsBackUnchanged) {
  // Holds the awkward cases together: both markup signs, both quotes, a non-ASCII letter, text
  // that already looks escaped, and "]]>", which XML does not allow unescaped in element text.
  const std::string value = "p&ss<wo>rd \"q\" 'a' ñ &amp; ]]>";
  std::string reply = "<methodResponse><params><param><value><string>";
  // XmlRpcEscapeTo adds to the end of the string it is given, so the opening tags already in reply
  // stay in front.
  XmlRpcEscapeTo(reply, value);
  reply += "</string></value></param></params></methodResponse>";
  // FirstParam hands back the first param's value as it is, without expecting the code and result
  // array that Status reads.
  EXPECT_EQ(TXmlRpcReply::Parse(reply).FirstParam().AsString(), value);
}

// Nesting mistakes come from the calling code and not from data, so they raise std::logic_error
// rather than the EXmlRpcValue used for a bad value.
TEST(XmlRpcWriter, UnbalancedElementsAreAProgramError) {
  TXmlRpcWriter open("x");
  open.Open("param").Open("value");
  EXPECT_THROW(open.Finish(), std::logic_error);

  // The innermost open element is value, so closing param now would write the end tags crossed and
  // the body would not be well-formed.
  TXmlRpcWriter crossed("x");
  crossed.Open("param").Open("value");
  EXPECT_THROW(crossed.Close("param"), std::logic_error);

  // The params element is open at this point, but the writer opened it; the caller has nothing of
  // its own to close.
  TXmlRpcWriter nothing("x");
  EXPECT_THROW(nothing.Close("param"), std::logic_error);
}

// ---- replies ----

std::string StatusReply(const std::string& code, const std::string& result) {
  // Both arguments are pasted in unescaped. The code can therefore be nonsense such as "abc", and
  // result must be a complete value element, or "" for a reply with the code alone. The line
  // breaks and indents between elements make the walks prove that they skip such blanks.
  return "<?xml version=\"1.0\"?>\n<methodResponse>\n <params>\n  <param>\n   <value><array><data>\n"
         "    <value><int>" +
         code + "</int></value>\n    " + result +
         "\n   </data></array></value>\n  </param>\n </params>\n</methodResponse>\n";
}

// Reads one success reply through the typed accessors: Status splits it into code and result,
// Items gives the rooms, Member finds a field by name, and the As methods convert its text. The
// first room's fields each show another way a text can arrive.
TEST(XmlRpcReply, SuccessWithRoomsIsWalkedTyped) {
  TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply(
      "0", "<value><array><data>"
           "<value><struct>"
           "<member><name>id</name><value><int>401</int></value></member>"
           "<member><name>shortname</name><value><string>DBL</string></value></member>"
           "<member><name>name</name><value><string>Doble &amp; vistas &lt;mar&gt; &#241;</string></value></member>"
           "<member><name>price</name><value><double>84.50</double></value></member>"
           "<member><name>note</name><value>bare text</value></member>"
           "<member><name>odd</name><value><string>&undefined; &#60;</string></value></member>"
           "<member><name>blanks</name><value><string>   </string></value></member>"
           "<member><name>padded</name><value><string> x </string></value></member>"
           "<member><name>cdata</name><value><string><![CDATA[a<b&c]]></string></value></member>"
           "<member><name>empty</name><value><string/></value></member>"
           "</struct></value>"
           "<value><struct><member><name>id</name><value><int>402</int></value></member></struct></value>"
           "</data></array></value>"));
  ASSERT_FALSE(r.Empty());
  ASSERT_TRUE(r.HasParams());
  auto status = r.Status();
  // The optional must be checked with ASSERT, which leaves the test, because the next lines
  // dereference it.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->Code, 0);
  std::vector<TXmlRpcValue> rooms = status->Result.Items();
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0].Member("id").AsInt(), 401);
  // Any scalar can be read as text; an int gives its digits as they stood in the reply.
  EXPECT_EQ(rooms[0].Member("id").AsString(), "401");
  EXPECT_EQ(rooms[0].Member("shortname").Type(), "string");
  // The named entities and the numeric reference are both resolved: &#241; is U+00F1, "ñ", handed
  // over as UTF-8.
  EXPECT_EQ(rooms[0].Member("name").AsString(), "Doble & vistas <mar> ñ");
  EXPECT_DOUBLE_EQ(rooms[0].Member("price").AsDouble(), 84.5);
  // A value without a type element has the empty type and still reads as text, since XML-RPC takes
  // an untyped value to be a string.
  EXPECT_EQ(rooms[0].Member("note").Type(), "");
  EXPECT_EQ(rooms[0].Member("note").AsString(), "bare text");
  EXPECT_EQ(rooms[0].Member("odd").AsString(), "&undefined; <") << "an unknown entity is kept as written";
  // Blanks inside a string are data and must survive, although blanks between elements are
  // ignored. A parser set to drop whitespace-only text would return "" here.
  EXPECT_EQ(rooms[0].Member("blanks").AsString(), "   ");
  EXPECT_EQ(rooms[0].Member("padded").AsString(), " x ");
  EXPECT_EQ(rooms[0].Member("cdata").AsString(), "a<b&c");
  // An empty string element is a present value with no text, unlike the absent member two lines
  // down, which is null.
  EXPECT_EQ(rooms[0].Member("empty").AsString(), "");
  // Looking for an absent member does not throw; it gives a null value, and reading that throws.
  // Callers can thus test an optional field with IsNull, while a required one fails when it is
  // read.
  EXPECT_TRUE(rooms[1].Member("name").IsNull());
  EXPECT_THROW(rooms[1].Member("name").AsString(), EXmlRpcShape);

  std::vector<TXmlRpcMember> members = rooms[0].Members();
  // Members keeps the order of the reply, so index 2 is the third member written, after id and
  // shortname.
  ASSERT_EQ(members.size(), 10u);
  EXPECT_EQ(members[2].Name, "name");
}

// A refusal has the same two-part shape as a success; just the code differs, and the result is
// then a string with the reason. Status reports it and does not throw, so the caller has to look
// at Code.
TEST(XmlRpcReply, ErrorCodeCarriesThePeersMessage) {
  TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply("-100", "<value><string>Invalid token</string></value>"));
  auto status = r.Status();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->Code, -100);
  EXPECT_EQ(status->Result.AsString(), "Invalid token");
}

// Two short replies that must not be confused: no code at all gives an empty optional, while a
// code without a result gives a status whose Result is null.
TEST(XmlRpcReply, EmptyDataAndCodeOnly) {
  TXmlRpcReply none = TXmlRpcReply::Parse(
      "<methodResponse><params><param><value><array><data></data></array></value></param></params></methodResponse>");
  EXPECT_FALSE(none.Status().has_value());

  TXmlRpcReply codeOnly = TXmlRpcReply::Parse(StatusReply("0", ""));
  auto status = codeOnly.Status();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->Result.IsNull());
  // A null result is not taken for an empty list, so "success, nothing attached" cannot pass for
  // "no rooms".
  EXPECT_THROW(status->Result.Items(), EXmlRpcShape);
}

TEST(XmlRpcReply, FaultIsReadAndIsNotParams) {
  TXmlRpcReply r = TXmlRpcReply::Parse(
      "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
      "<member><name>faultCode</name><value><int>4</int></value></member>"
      "<member><name>faultString</name><value><string>Too many parameters.</string></value></member>"
      "</struct></value></fault></methodResponse>");
  EXPECT_FALSE(r.Empty());
  // A fault is neither an empty reply nor one with params, so a caller must tell three cases apart
  // before it walks anything.
  EXPECT_FALSE(r.HasParams());
  auto fault = r.Fault();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->Code, 4);
  EXPECT_EQ(fault->Text, "Too many parameters.");
  // Status throws on a fault instead of returning an empty optional, which is kept for a data
  // element with nothing in it. Fault has to be asked first.
  EXPECT_THROW(r.Status(), EXmlRpcShape);

  // A fault without its members is still not a readable fault, and no crash.
  TXmlRpcReply bare = TXmlRpcReply::Parse("<methodResponse><fault/></methodResponse>");
  EXPECT_FALSE(bare.Fault().has_value());
  EXPECT_FALSE(TXmlRpcReply::Parse(StatusReply("0", "")).Fault().has_value());
}

TEST(XmlRpcReply, EmptyRootAndTextThatIsNotXml) {
  // A closed root, one with blanks and one with just a comment all count as empty, because none
  // has a child element.
  for (const char* text : {"<methodResponse/>", "<methodResponse>  \n</methodResponse>",
                           "<methodResponse><!-- nothing --></methodResponse>"}) {
    SCOPED_TRACE(text);
    TXmlRpcReply r = TXmlRpcReply::Parse(text);
    EXPECT_TRUE(r.Empty());
    EXPECT_FALSE(r.HasParams());
    EXPECT_THROW(r.Status(), EXmlRpcShape);
  }
  // These fail in Parse itself, before there is a reply to ask. The cut-off HTML page stands for a
  // proxy answering in place of the peer: its elements are never closed, so it is not well-formed
  // XML.
  for (const char* text : {"", "   ", "<html><body>502 Bad Gateway", "not xml at all", "<a></b>"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TXmlRpcReply::Parse(text), EXmlRpcShape);
  }
}

// Every walk that meets another shape than it expects fails with an error
// naming where, never reads past the tree.
TEST(XmlRpcReply, WrongShapesAreErrorsNamingThePath) {
  // pathPart is a piece of the expected message, so the rest of the wording can change without
  // breaking the test.
  struct Case {
    const char* name;
    std::string reply;
    std::string pathPart;
  };
  // The index in value[0] counts from zero within data, so it points at the place of the code. A
  // foreign element there is reported at that same place, not skipped in search of a later value.
  // The code " 0" is refused too, as integers are read without trimming.
  const std::vector<Case> cases = {
      {"param missing", "<methodResponse><params/></methodResponse>", "params"},
      {"value missing", "<methodResponse><params><param/></params></methodResponse>", "params/param"},
      {"not an array",
       "<methodResponse><params><param><value><string>x</string></value></param></params>"
       "</methodResponse>",
       "params/param/value"},
      {"array without data",
       "<methodResponse><params><param><value><array/></value></param></params>"
       "</methodResponse>",
       "array"},
      {"code not an integer", StatusReply("abc", ""), "value[0]"},
      {"code with spaces", StatusReply(" 0", ""), "value[0]"},
      {"code is a struct",
       "<methodResponse><params><param><value><array><data><value><struct/></value>"
       "</data></array></value></param></params></methodResponse>",
       "value[0]"},
      {"foreign element in data",
       "<methodResponse><params><param><value><array><data><foo/></data></array>"
       "</value></param></params></methodResponse>",
       "value[0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parse stays outside the try: these texts are well-formed XML, so the shape error has to come
    // from Status.
    TXmlRpcReply r = TXmlRpcReply::Parse(c.reply);
    try {
      r.Status();
      // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would leave
      // the test.
      ADD_FAILURE() << "no error";
    } catch (const EXmlRpcShape& e) {
      EXPECT_NE(std::string(e.what()).find(c.pathPart), std::string::npos) << e.what();
    }
  }

  TXmlRpcReply r =
      TXmlRpcReply::Parse(StatusReply("0", "<value><struct><member><name>a</name></member></struct></value>"));
  TXmlRpcValue result = r.Status()->Result;
  EXPECT_THROW(result.Members(), EXmlRpcShape) << "member without value";
  EXPECT_THROW(result.Items(), EXmlRpcShape) << "a struct is not an array";
  EXPECT_THROW(result.AsString(), EXmlRpcShape) << "a struct holds no text";
  // Null is for a struct without such a member. This one has the member but no value in it, which
  // is a broken reply and therefore throws.
  EXPECT_THROW(result.Member("a"), EXmlRpcShape);
}

// Checks each text against both widths. A number that fits 64 bits but not int must still be
// readable with AsInt64, while AsInt throws instead of cutting it down.
TEST(XmlRpcReply, IntegersAreStrictAndInRange) {
  struct Case {
    std::string text;
    bool ok;
    int64_t value;
    bool fitsInt;
  };
  // The limits are tried from both sides: 2147483647 fits an int, 2147483648 is one too many and
  // could otherwise wrap to a negative number; 9223372036854775808 is one past the 64-bit maximum.
  // A plus sign and leading zeros are accepted, and 007 is decimal 7. Anything left over after the
  // digits, even one space as in "12 ", is an error.
  const std::vector<Case> cases = {
      {"0", true, 0, true},
      {"-17", true, -17, true},
      {"+42", true, 42, true},
      {"007", true, 7, true},
      {"2147483647", true, 2147483647, true},
      {"-2147483648", true, std::numeric_limits<int>::min(), true},
      {"2147483648", true, 2147483648LL, false},
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max(), false},
      {"9223372036854775808", false, 0, false},
      {"99999999999999999999999999999999", false, 0, false},
      {"", false, 0, false},
      {"-", false, 0, false},
      {"1.0", false, 0, false},
      {"0x10", false, 0, false},
      {"12 ", false, 0, false},
      {"1e3", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // The text under test goes in the result and the code stays a valid 0, so Status succeeds and
    // any throw comes from the conversion.
    TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply("0", "<value><int>" + c.text + "</int></value>"));
    TXmlRpcValue v = r.Status()->Result;
    if (c.ok) {
      EXPECT_EQ(v.AsInt64(), c.value);
    } else {
      EXPECT_THROW(v.AsInt64(), EXmlRpcShape);
    }
    // The unreadable texts have fitsInt false as well, so for them AsInt must throw just as
    // AsInt64 does.
    if (c.fitsInt) {
      EXPECT_EQ(v.AsInt(), c.value);
    } else {
      EXPECT_THROW(v.AsInt(), EXmlRpcShape);
    }
  }
}

// The process's locale turned to one that writes decimals with a comma while
// the object lives, and the one before given back when it ends. A named
// locale when the machine has one (it turns the C library's locale too); else
// the classic locale with a comma for the decimal point and a point between
// thousands, which the C++ streams read and write with.
class LocaleConComa {
 public:
  // The name is copied into a string because setlocale returns a pointer to storage that a later
  // call may overwrite. antes_ needs no initialiser: a default-made std::locale is a copy of the
  // global one at that moment.
  LocaleConComa() : antesC_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* nombre : {"es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8"}) {
      try {
        // An unknown name throws while the locale is being built, before global is called, so a
        // failed attempt changes nothing and the loop goes on to the next name.
        std::locale::global(std::locale(nombre));
        nombre_ = nombre;
        return;
      } catch (const std::runtime_error&) {
        // not on this machine
      }
    }
    // The locale takes over the facet and deletes it with its last copy, so there is no delete for
    // this new.
    std::locale::global(std::locale(std::locale::classic(), new Coma));
  }
  ~LocaleConComa() {
    // Setting the global C++ locale can also set the C library's, so the C one is put back last,
    // and the name saved at the start is what remains.
    std::locale::global(antes_);
    std::setlocale(LC_ALL, antesC_.c_str());
  }
  // A copy would put the locales back a second time when it ended, perhaps after someone else had
  // changed them.
  LocaleConComa(const LocaleConComa&) = delete;
  LocaleConComa& operator=(const LocaleConComa&) = delete;

  // The named locale taken, "" for the classic one with a comma.
  const std::string& Nombre() const { return nombre_; }

 private:
  struct Coma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Group sizes are character values, not digits: "\3" means groups of three, so 1234 is written
    // 1.234. The text "3" would mean groups of 51.
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale antes_;  // the global one when made
  std::string antesC_;
  std::string nombre_;
};

TEST(XmlRpcReply, DecimalsAreReadWithAPointWhateverTheLocale) {
  // Lives until the end of the test, so the locale is given back even when an ASSERT leaves early.
  const LocaleConComa coma;
  SCOPED_TRACE("locale " + (coma.Nombre().empty() ? std::string("classic with a comma") : coma.Nombre()));
  // A stream takes the global locale when it is made, so this one has to come after the change.
  std::ostringstream escrito;
  escrito << 84.5;
  // Proves that the change took hold. Without it, a locale that still wrote a point would let the
  // cases below pass without testing anything.
  ASSERT_EQ(escrito.str(), "84,5") << "the locale does not write a comma";
  // The fallback locale has no name and cannot be relied on to change what printf does, so the C
  // side is checked just for a named one.
  if (!coma.Nombre().empty()) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%.1f", 84.5);
    ASSERT_STREQ(texto, "84,5") << "the C library's locale does not write a comma";
  }
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  // "84.50" is the case at risk: a conversion that followed the locale could stop at the point and
  // give 84. "84,50" must fail even though this locale writes decimals that way. "1e999" is beyond
  // the range of a double, and "nan" is refused although C's strtod would take it.
  const std::vector<Case> cases = {
      {"84.50", true, 84.5}, {"-0.25", true, -0.25}, {"120", true, 120.0}, {"84,50", false, 0},
      {"1.2.3", false, 0},   {"", false, 0},         {"nan", false, 0},    {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply("0", "<value><double>" + c.text + "</double></value>"));
    if (c.ok) {
      EXPECT_DOUBLE_EQ(r.Status()->Result.AsDouble(), c.value);
    } else {
      EXPECT_THROW(r.Status()->Result.AsDouble(), EXmlRpcShape);
    }
  }
}

// A failed conversion names where, never what: the text may be a card number.
TEST(XmlRpcReply, ConversionErrorsDoNotShowTheValue) {
  // The blanks in the number make all three conversions fail, including a decimal one that might
  // otherwise settle for the leading 4111.
  TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply(
      "0", "<value><struct><member><name>cc_number</name><value><string>4111 1111 1111 1111</string></value>"
           "</member></struct></value>"));
  TXmlRpcValue number = r.Status()->Result.Member("cc_number");
  // The lambdas hold number by reference and run in the loop below, while it is still alive.
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"AsInt", [&] { number.AsInt(); }},
      {"AsInt64", [&] { number.AsInt64(); }},
      {"AsDouble", [&] { number.AsDouble(); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    try {
      read();
      ADD_FAILURE() << "no error";
    } catch (const EXmlRpcShape& e) {
      // Looks for a fragment, not the full number, so a message quoting just part of the text is
      // caught too. The member's name must still be there, to tell which field was wrong.
      EXPECT_EQ(std::string(e.what()).find("1111"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("cc_number"), std::string::npos) << e.what();
    }
  }
}

// Entity declarations of a document type are not expanded, so a reply cannot
// make the parser grow without bound; a declared encoding is honoured.
TEST(XmlRpcReply, DocumentTypeIsNotExpandedAndDeclaredEncodingIsRead) {
  // Expanded, lol2 would read "lollollollol". The reference comes back as written instead, like
  // the unknown entity in the success reply above.
  TXmlRpcReply bomb = TXmlRpcReply::Parse(
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
      "<methodResponse><params><param><value><string>&lol2;</string></value></param></params></methodResponse>");
  EXPECT_EQ(bomb.FirstParam().AsString(), "&lol2;");

  // Byte E1 is "á" in ISO-8859-1, and the result is compared as UTF-8, so the text was converted
  // and not just copied. The literal is split after \xe1 because the "d" of "diz" is a hex digit
  // and would be read as part of the escape.
  TXmlRpcReply latin1 = TXmlRpcReply::Parse(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><methodResponse><params><param><value><string>C\xe1"
      "diz"
      "</string></value></param></params></methodResponse>");
  EXPECT_EQ(latin1.FirstParam().AsString(), "Cádiz");
}

// Values handed out keep the reply's document alive.
TEST(XmlRpcReply, ValuesOutliveTheReply) {
  // Declared outside the block so that it is still there once the reply and the temporary status
  // are gone. If values merely pointed into the reply, the read after the block would touch freed
  // memory.
  TXmlRpcValue kept;
  {
    TXmlRpcReply r = TXmlRpcReply::Parse(StatusReply("0", "<value><string>still here</string></value>"));
    kept = r.Status()->Result;
  }
  EXPECT_EQ(kept.AsString(), "still here");
}

}  // namespace
