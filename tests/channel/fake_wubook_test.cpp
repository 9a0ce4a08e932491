// The fake WuBook XML-RPC service the channel-manager tests talk to: what it
// answers, what it remembers between calls and the faults it gives.
#include "support/fake_wubook.h"

#include <gtest/gtest.h>

#include "platform/http.h"

using testing_support::FakeWuBook;
using testing_support::WuBookFault;
using testing_support::XmlRpcValue;

namespace {

// The tests build FakeWuBook with its default account and expect this token to be accepted, so it
// has to stay equal to the token of that account.
const char* const kToken = "tst-0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";

// The text is not escaped here, so a caller has to pass valid XML text. The property number also
// goes through S, since it is sent as a string.
std::string S(const std::string& text) { return "<param><value><string>" + text + "</string></value></param>"; }
std::string I(long long n) { return "<param><value><int>" + std::to_string(n) + "</int></value></param>"; }

// A call written the way the client writes it: no declaration, nothing between the pieces.
std::string Call(const std::string& method, const std::string& params, const std::string& token = kToken) {
  // The token is the first parameter; params holds the others, already wrapped by S or I, or is
  // empty for a method that takes just the token.
  return "<methodCall><methodName>" + method + "</methodName><params>" + S(token) + params + "</params></methodCall>";
}

// The reply to a call: [code, result].
std::string Reply(int code, const std::string& resultValue) {
  // A refusal has this form too, with a negative code and the message as the result. The result
  // has to be a whole value element, because it is pasted into the array next to the code.
  return "<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data><value><int>" +
         std::to_string(code) + "</int></value>" + resultValue +
         "</data></array></value></param></params></methodResponse>";
}
// Stands for the success of calls that have nothing to return: code 0 and an empty string.
const std::string kOk = Reply(0, "<value><string></string></value>");

std::string Fault(int code, const std::string& message) {
  // A fault takes the place of the params, and so of the pair of code and result. The tests expect
  // it where the call itself cannot be read or its method does not exist, whereas a wrong token or
  // value gives a Reply with a negative code.
  return "<?xml version=\"1.0\"?><methodResponse><fault><value><struct><member><name>faultCode</name><value><int>" +
         std::to_string(code) + "</int></value></member><member><name>faultString</name><value><string>" + message +
         "</string></value></member></struct></value></fault></methodResponse>";
}

HttpResponse Post(const FakeWuBook& wb, const std::string& body, long timeoutMs = 10000) {
  HttpRequest r;
  r.method = "POST";
  r.url = wb.Url();
  r.caFile = wb.CaFile();
  r.timeoutMs = timeoutMs;
  r.body = body;
  return HttpFetch(r);
}

// update_avail as the client writes it: every room struct inside one value,
// every day struct of a room inside one value, the room id without a type.
std::string UpdateAvail(const std::string& from,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& rooms) {
  std::string body = "<methodCall><methodName>update_avail</methodName><params>" + S(kToken) + S("1234567") + S(from) +
                     "<param><value><array><data><value>";
  // A day's position gives its date: entry 0 is from itself, entry 1 the day after. With from
  // 01/03/2030 and the units "3", "", "1", the 1 belongs to 03/03/2030.
  for (const auto& [id, days] : rooms) {
    body += "<struct><member><name>id</name><value>" + id +
            "</value></member><member><name>days</name><value><array><data><value>";
    // An empty string becomes an empty struct, which keeps the place of the day without giving it
    // a value. Leaving the entry out would move the days after it one date forward.
    for (const auto& units : days)
      body += units.empty()
                  ? "<struct></struct>"
                  : "<struct><member><name>avail</name><value><int>" + units + "</int></value></member></struct>";
    body += "</value></data></array></value></member></struct>";
  }
  return body + "</value></data></array></value></param></params></methodCall>";
}

// Here each day struct has a value element of its own, unlike the request form in UpdateAvail,
// where the structs of a room share one.
std::string AvailDays(const std::vector<int>& units) {
  std::string out = "<value><array><data>";
  for (int u : units)
    out += "<value><struct><member><name>avail</name><value><int>" + std::to_string(u) +
           "</int></value></member></struct></value>";
  return out + "</data></array></value>";
}

}  // namespace

TEST(FakeWuBook, CataloguesAndRefusedCalls) {
  FakeWuBook wb;
  wb.AddRoom(10, "DBL", "Doble");
  wb.AddRoom(20, "STE", "Suite & mar");
  wb.AddPricingPlan(7, "Base");
  wb.AddRestrictionPlan(3, "Verano");
  wb.AddChannel("2", "Portal A");
  // The arguments come back in another order: 12 is the id of the entry, "2" its ctype, which is
  // the id of the channel added above, and true is written as the int 1.
  wb.AddOta("2", true, 12);
  struct Case {
    const char* name;
    // The reply is a full body and not just a result, because get_channels_info answers with a
    // bare struct without a code, and two of the refusals are faults.
    std::string request, reply;
  } cases[] = {
      {"rooms", Call("fetch_rooms", S("1234567")),
       Reply(0, "<value><array><data>"
                "<value><struct><member><name>id</name><value><int>10</int></value></member>"
                "<member><name>name</name><value><string>Doble</string></value></member>"
                "<member><name>shortname</name><value><string>DBL</string></value></member></struct></value>"
                "<value><struct><member><name>id</name><value><int>20</int></value></member>"
                "<member><name>name</name><value><string>Suite &amp; mar</string></value></member>"
                "<member><name>shortname</name><value><string>STE</string></value></member></struct></value>"
                "</data></array></value>")},
      {"pricing plans", Call("get_pricing_plans", S("1234567")),
       Reply(0, "<value><array><data><value><struct><member><name>id</name><value><int>7</int></value></member>"
                "<member><name>name</name><value><string>Base</string></value></member></struct></value>"
                "</data></array></value>")},
      {"restriction plans", Call("rplan_rplans", S("1234567")),
       Reply(0, "<value><array><data><value><struct><member><name>id</name><value><int>3</int></value></member>"
                "<member><name>name</name><value><string>Verano</string></value></member></struct></value>"
                "</data></array></value>")},
      {"channels: the bare struct, the name fourth", Call("get_channels_info", ""),
       "<?xml version=\"1.0\"?><methodResponse><params><param><value><struct><member><name>2</name><value><struct>"
       "<member><name>tag</name><value><string>2</string></value></member>"
       "<member><name>logo</name><value><string></string></value></member>"
       "<member><name>url</name><value><string></string></value></member>"
       "<member><name>name</name><value><string>Portal A</string></value></member>"
       "</struct></value></member></struct></value></param></params></methodResponse>"},
      {"otas", Call("get_otas", S("1234567")),
       Reply(0, "<value><array><data><value><struct><member><name>id</name><value><int>12</int></value></member>"
                "<member><name>ctype</name><value><string>2</string></value></member>"
                "<member><name>running</name><value><int>1</int></value></member></struct></value>"
                "</data></array></value>")},
      {"wrong token", Call("fetch_rooms", S("1234567"), "otro"),
       Reply(-100, "<value><string>Invalid token</string></value>")},
      {"other property", Call("fetch_rooms", S("999")),
       Reply(-101, "<value><string>Unknown property 999</string></value>")},
      {"unknown method", Call("fetch_cities", S("1234567")), Fault(-32601, "Method not found: fetch_cities")},
      {"not xml", "<methodCall><methodName>", Fault(-32700, "Malformed request")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Post(wb, c.request);
    // The status is 200 for the refusals and faults as well, so the outcome has to be read from
    // the body.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.reply);
  }
}

TEST(FakeWuBook, FetchRoomsValuesReadsWhatUpdateAvailWrote) {
  FakeWuBook wb;
  // The ids 9 and 10 have a different number of digits on purpose of the check below: sorted as
  // text 10 would come first, but the reply has to list 9 before it.
  wb.AddRoom(9, "A", "A");
  wb.AddRoom(10, "B", "B");
  // Set directly, to show that an update with empty day structs for room 9 leaves an earlier value
  // alone.
  wb.SetAvailability(9, "02/03/2030", 4);

  // Room 10: 3 units on the 1st, 1 on the 3rd; room 9: the 2nd left as it was.
  EXPECT_EQ(Post(wb, UpdateAvail("01/03/2030", {{"10", {"3", "", "1"}}, {"9", {"", ""}}})).body, kOk);
  EXPECT_EQ(wb.Availability(10, "01/03/2030"), 3);
  EXPECT_EQ(wb.Availability(10, "02/03/2030"), std::nullopt);
  EXPECT_EQ(wb.Availability(10, "03/03/2030"), 1);
  EXPECT_EQ(wb.Availability(9, "02/03/2030"), 4);
  // A second update that starts at the last day and has one entry, so it touches 03/03/2030 alone
  // and the 3 on the first day stays.
  EXPECT_EQ(Post(wb, UpdateAvail("03/03/2030", {{"10", {"0"}}})).body, kOk);
  EXPECT_EQ(wb.Availability(10, "03/03/2030"), 0) << "the later write wins";

  // Both ends count: 1 to 3 March gives three entries per room.
  const std::string window = S("1234567") + S("01/03/2030") + S("03/03/2030");
  // Days without a value are reported as 0. Room 9 has just its 4 in the middle; for room 10 the
  // second 0 is a day nobody wrote and the third is the 0 written by the later update.
  EXPECT_EQ(Post(wb, Call("fetch_rooms_values", window)).body,
            Reply(0, "<value><struct><member><name>9</name>" + AvailDays({0, 4, 0}) +
                         "</member><member><name>10</name>" + AvailDays({3, 0, 0}) + "</member></struct></value>"));
  // One room, asked for with an array standing bare in the parameter.
  EXPECT_EQ(Post(wb, Call("fetch_rooms_values",
                          window + "<param><array><data><value><int>10</int></value></data></array></param>"))
                .body,
            Reply(0, "<value><struct><member><name>10</name>" + AvailDays({3, 0, 0}) + "</member></struct></value>"));
  // The same dates the other way round: an end before the start is refused, not read as an empty
  // period.
  EXPECT_EQ(Post(wb, Call("fetch_rooms_values", S("1234567") + S("03/03/2030") + S("01/03/2030"))).body,
            Reply(-2, "<value><string>Invalid dates</string></value>"));
}

TEST(FakeWuBook, ARefusedUpdateChangesNothing) {
  // The first price is good and the second is the one a case varies, so a fake that stored prices
  // while reading them would keep 110.00 for 01/03/2030.
  const std::string prices = "<param><value><struct><member><name>%R</name><value><array><data>"
                             "<value><double>110.00</double></value><value><double>%P</double></value>"
                             "</data></array></value></member></struct></value></param>";
  // Works on a copy of the template and replaces the two markers. The plan is given as text but
  // sent as an int, so it has to be a number that std::stoll accepts.
  auto priceCall = [&](const std::string& plan, const std::string& room, const std::string& price) {
    std::string p = prices;
    p.replace(p.find("%R"), 2, room);
    p.replace(p.find("%P"), 2, price);
    return Call("update_plan_prices", S("1234567") + I(std::stoll(plan)) + S("01/03/2030") + p);
  };
  struct Case {
    const char* name;
    std::string request, reply;
  } cases[] = {
      {"unknown room among good ones", UpdateAvail("01/03/2030", {{"10", {"2"}}, {"99", {"1"}}}),
       Reply(-5, "<value><string>Unknown room 99</string></value>")},
      {"negative units", UpdateAvail("01/03/2030", {{"10", {"2", "-1"}}}),
       Reply(-2, "<value><string>Invalid units for room 10</string></value>")},
      {"no such day", UpdateAvail("30/02/2030", {{"10", {"2"}}}),
       Reply(-2, "<value><string>Invalid parameters</string></value>")},
      {"price with a comma", priceCall("7", "10", "99,50"),
       Reply(-2, "<value><string>Invalid value for room 10</string></value>")},
      {"unknown plan", priceCall("8", "10", "99.50"),
       Reply(-6, "<value><string>Unknown pricing plan 8</string></value>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case, with room 10 and plan 7 as the known ones; that makes room 99 and
    // plan 8 unknown.
    FakeWuBook wb;
    wb.AddRoom(10, "B", "B");
    wb.AddPricingPlan(7, "Base");
    EXPECT_EQ(Post(wb, c.request).body, c.reply);
    // Both checks look at the first day, where the refused calls carried good values: 2 units for
    // room 10 in two of them, and the price 110.00 in the call with the comma.
    EXPECT_EQ(wb.Availability(10, "01/03/2030"), std::nullopt);
    EXPECT_EQ(wb.PlanPrice(7, 10, "01/03/2030"), std::nullopt);
  }
}

TEST(FakeWuBook, PlanNamePricesAndRestrictionsAreKeptPerRoomAndDay) {
  FakeWuBook wb;
  // Plan 7 was not added beforehand, and naming it is still expected to succeed and to be readable
  // afterwards.
  EXPECT_EQ(Post(wb, Call("update_plan_name", S("1234567") + I(7) + S("BAR"))).body, kOk);
  EXPECT_EQ(wb.PlanName(7), "BAR");

  EXPECT_EQ(Post(wb, Call("update_plan_prices",
                          S("1234567") + I(7) + S("01/03/2030") +
                              "<param><value><struct><member><name>10</name><value><array><data>"
                              "<value><double>110.00</double></value><value><double>95.50</double></value>"
                              "</data></array></value></member></struct></value></param>"))
                .body,
            kOk);
  // Prices follow the same rule as units: the first belongs to the start date and the second to
  // the day after. They are kept as text, so "95.50" does not lose its last zero.
  EXPECT_EQ(wb.PlanPrice(7, 10, "01/03/2030"), "110.00");
  EXPECT_EQ(wb.PlanPrice(7, 10, "02/03/2030"), "95.50");
  EXPECT_EQ(wb.PlanPrice(7, 10, "03/03/2030"), std::nullopt);

  // Builds one day of restrictions with two fields that vary. The others are the same for both
  // days, so a mix-up of the days shows in min_stay and closed_departure.
  auto day = [](int minStay, int closedDeparture) {
    return "<value><struct><member><name>min_stay</name><value><int>" + std::to_string(minStay) +
           "</int></value></member><member><name>min_stay_arrival</name><value><int>0</int></value></member>"
           "<member><name>max_stay</name><value><int>0</int></value></member>"
           "<member><name>closed</name><value><int>0</int></value></member>"
           "<member><name>closed_departure</name><value><int>" +
           std::to_string(closedDeparture) +
           "</int></value></member><member><name>closed_arrival</name><value><int>1</int></value></member></struct></value>";
  };
  EXPECT_EQ(Post(wb, Call("rplan_update_rplan_values",
                          S("1234567") + I(3) + S("01/03/2030") +
                              "<param><value><struct><member><name>10</name><value><array><data>" + day(2, 0) +
                              day(0, 1) + "</data></array></value></member></struct></value></param>"))
                .body,
            kOk);
  auto first = wb.Restriction(3, 10, "01/03/2030");
  auto second = wb.Restriction(3, 10, "02/03/2030");
  // Both days have to be present before their members are read, since the lines below dereference
  // the results.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Member("min_stay")->text, "2");
  EXPECT_EQ(first->Member("closed_departure")->text, "0");
  EXPECT_EQ(second->Member("min_stay")->text, "0");
  // The two days were sent as (2, 0) and (0, 1), so the values are the reverse of the first day's,
  // which shows that neither day was stored over the other.
  EXPECT_EQ(second->Member("closed_departure")->text, "1");
  EXPECT_EQ(second->Member("closed_arrival")->text, "1");
  EXPECT_EQ(wb.Restriction(3, 10, "03/03/2030"), std::nullopt);
}

TEST(FakeWuBook, BookingsStayUntilMarkedAndCardDataNeedTheirPassword) {
  FakeWuBook wb;
  // Kept in a variable because its Write() also supplies the expected replies below; changing it
  // after AddBooking would make those comparisons fail.
  XmlRpcValue first = testing_support::WuBookBooking(1001, 1);
  first.Set("customer_notes", XmlRpcValue::String("Cuna & <cama>"))
      .Set("rooms", XmlRpcValue::String("10"))
      .Set("booked_rooms", XmlRpcValue::Array().Add(testing_support::WuBookBookedRoom(
                               10, {testing_support::WuBookRoomDay("10/03/2030", "110.00", 7)})));
  wb.AddBooking(first);
  wb.AddBooking(testing_support::WuBookBooking(1002, 5));
  // The card belongs to booking 1001 alone, which leaves 1002 for the case without card data.
  wb.SetCard(1001, testing_support::WuBookCard(1, "4111111111111111", "123", "ANA RUIZ", "12/2031"));

  const std::string fetch = Call("fetch_new_bookings", S("1234567") + I(0) + I(0));
  HttpResponse all = Post(wb, fetch);
  EXPECT_EQ(all.body, Reply(0, "<value><array><data>" + first.Write() +
                                   testing_support::WuBookBooking(1002, 5).Write() + "</data></array></value>"));
  // The comparison above builds its expected text with the same Write() as the bookings, so an
  // error in the writing could cancel itself out. This check and the next compare with literal
  // XML: first the escaping, then the order and types of the members.
  EXPECT_NE(all.body.find("<string>Cuna &amp; &lt;cama&gt;</string>"), std::string::npos);
  EXPECT_NE(all.body.find("<member><name>rate_id</name><value><int>7</int></value></member>"
                          "<member><name>price</name><value><double>110.00</double></value></member>"
                          "<member><name>day</name><value><string>10/03/2030</string></value></member>"),
            std::string::npos);
  EXPECT_EQ(Post(wb, fetch).body, all.body) << "unmarked bookings come again";

  // Marks the second booking and not the first, so the fake has to go by the id and cannot simply
  // take the oldest one off.
  EXPECT_EQ(
      Post(wb, Call("mark_bookings",
                    S("1234567") +
                        "<param><value><array><data><value><int>1002</int></value></data></array></value></param>"))
          .body,
      kOk);
  EXPECT_EQ(wb.UnmarkedBookings(), 1u);
  // The booking still unmarked comes back unchanged, in an array with one entry.
  EXPECT_EQ(Post(wb, fetch).body, Reply(0, "<value><array><data>" + first.Write() + "</data></array></value>"));

  struct Case {
    const char* name;
    std::string params, reply;
  } cards[] = {
      {"right password", S("1234567") + I(1001) + S("clave-tarjetas"),
       Reply(0, testing_support::WuBookCard(1, "4111111111111111", "123", "ANA RUIZ", "12/2031").Write())},
      {"wrong password", S("1234567") + I(1001) + S("otra"),
       Reply(-3, "<value><string>Wrong card data password</string></value>")},
      {"no card", S("1234567") + I(1002) + S("clave-tarjetas"),
       Reply(-4, "<value><string>No card data for booking 1002</string></value>")},
  };
  for (const auto& c : cards) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Post(wb, Call("fetch_ccard", c.params)).body, c.reply);
  }
}

TEST(FakeWuBook, AFaultComesOnceAndOnlyForItsMethod) {
  const std::string fetchRooms = Call("fetch_rooms", S("1234567"));
  // Marks booking 1, the one each case adds, so the number of unmarked bookings tells whether the
  // call took effect.
  const std::string markOne =
      Call("mark_bookings",
           S("1234567") + "<param><value><array><data><value><int>1</int></value></data></array></value></param>");
  struct Case {
    const char* name;
    WuBookFault fault;
    int status;
    std::string body;  // "?" when only the absence of a well-formed reply is checked
  } cases[] = {
      {"http error", WuBookFault::HttpError, 500,
       "Ca\xC3\xAD"
       "do"},
      {"error code", WuBookFault::ErrorCode, 200,
       Reply(-1, "<value><string>Ca\xC3\xAD"
                 "do</string></value>")},
      {"xml-rpc fault", WuBookFault::XmlRpcFault, 200,
       Fault(-32602, "Ca\xC3\xAD"
                     "do")},
      {"empty response", WuBookFault::EmptyResponse, 200, "<?xml version=\"1.0\"?><methodResponse/>"},
      {"empty body", WuBookFault::EmptyBody, 200, ""},
      {"malformed", WuBookFault::Malformed, 200, "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWuBook wb;
    wb.AddBooking(testing_support::WuBookBooking(1, 1));
    // The message is split for the same reason as elsewhere: the d would otherwise be read as part
    // of the hex escape before it.
    wb.FailNext("mark_bookings", c.fault,
                "Ca\xC3\xAD"
                "do");
    // Sent while the fault is waiting. No room was added, so the normal answer is an empty array.
    EXPECT_EQ(Post(wb, fetchRooms).body, Reply(0, "<value><array><data></data></array></value>"))
        << "another method is not hit";
    HttpResponse hit = Post(wb, markOne);
    EXPECT_EQ(hit.status, c.status);
    if (c.body != "?") {
      EXPECT_EQ(hit.body, c.body);
    } else {
      // A malformed reply is recognised by its missing end tag; what the fake sends before that is
      // left open.
      EXPECT_EQ(hit.body.find("</methodResponse>"), std::string::npos) << hit.body;
    }
    EXPECT_EQ(wb.UnmarkedBookings(), 1u) << "a failed call takes nothing off the queue";
    // The very same call again: it now succeeds and marks the booking, so the failed one can be
    // repeated without harm.
    EXPECT_EQ(Post(wb, markOne).body, kOk) << "the fault was used up";
    EXPECT_EQ(wb.UnmarkedBookings(), 0u);
  }
}

TEST(FakeWuBook, EveryCallIsLoggedWithItsParametersAndBody) {
  FakeWuBook wb;
  const std::string avail = UpdateAvail("01/03/2030", {{"10", {"2", ""}}});
  // The room list is an array that stands directly in its parameter, without a value element
  // around it, which the fake has to read as well.
  const std::string values =
      Call("fetch_rooms_values", S("1234567") + S("01/03/2030") + S("02/03/2030") +
                                     "<param><array><data><value><int>10</int></value></data></array></param>");
  Post(wb, avail);
  Post(wb, values);
  // Cut off in the middle, to see what the log holds for a call that cannot be parsed.
  Post(wb, "<methodCall><methodName>");

  auto log = wb.Requests();
  // The entries are read by index below, so the number has to be right first.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "update_avail");
  EXPECT_EQ(log[0].http.body, avail);
  EXPECT_EQ(log[0].http.target, "/xrws");
  // The four are the token, the property, the start date and the rooms, so the token is logged as
  // an ordinary parameter.
  ASSERT_EQ(log[0].params.size(), 4u);
  EXPECT_EQ(log[0].params[0].text, kToken);
  EXPECT_EQ(log[0].params[2].text, "01/03/2030");
  // A reference into log, so log has to stay alive and unchanged while it is used. With at(0), an
  // empty list throws instead of reading past the end.
  const XmlRpcValue& room = log[0].params[3].items.at(0);
  EXPECT_EQ(room.Member("id")->kind, XmlRpcValue::Kind::String) << "a value without a type element is a string";
  EXPECT_EQ(room.Member("id")->text, "10");
  ASSERT_EQ(room.Member("days")->items.size(), 2u) << "both day structs, though they share one value";
  EXPECT_EQ(room.Member("days")->items[0].Member("avail")->text, "2");
  // The empty struct is kept as an entry without members. If it were dropped, the position of
  // later days would no longer give their dates.
  EXPECT_TRUE(room.Member("days")->items[1].members.empty());

  EXPECT_EQ(log[1].method, "fetch_rooms_values");
  EXPECT_EQ(log[1].http.body, values);
  // Token, property, first day, last day and the list of rooms. The last is the bare array, which
  // has to be logged as an array like a wrapped one.
  ASSERT_EQ(log[1].params.size(), 5u);
  EXPECT_EQ(log[1].params[4].kind, XmlRpcValue::Kind::Array);
  // The text of an int is kept as it was sent, so it is compared as a string.
  EXPECT_EQ(log[1].params[4].items.at(0).text, "10");

  // Nothing could be read from the broken call, so the method and the parameters are empty, but
  // the body is still kept as it arrived.
  EXPECT_EQ(log[2].method, "");
  EXPECT_TRUE(log[2].params.empty());
  EXPECT_EQ(log[2].http.body, "<methodCall><methodName>");
}
