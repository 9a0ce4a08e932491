// The fake RoomCloud service the channel-manager tests talk to: what it
// answers, what it remembers between requests and the faults it gives.
#include "support/fake_roomcloud.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/http.h"

using testing_support::FakeRoomCloud;
using testing_support::RoomCloudAccount;
using testing_support::RoomCloudFault;
using testing_support::XmlElement;

namespace {

// TestAccount and Envelope both take the key from here, so the account and the requests agree on
// it. The "wrong api key" case spells out its own envelope, because Envelope has no parameter for
// the key.
const char* const kKey = "0123456789abcdefghijklmnopqrstuv";
// The literal is cut in two because a hex escape takes in as many hex digits as follow it: in one
// piece, the d after \xAD would become part of the escape. A name such as "jard\xC3\xADn" needs no
// cut, since n is not a hex digit.
const std::string kDown = "Ca\xC3\xAD"
                          "do";  // a message that is not ASCII
// Expected replies that carry XML begin with this declaration. It is a std::string so that kDoc +
// "..." joins text; two char pointers could not be added.
const std::string kDoc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The hotel id and the password are repeated as literals in Envelope and in the request constants
// below. Change them together, or requests meant to succeed are refused.
RoomCloudAccount TestAccount() {
  RoomCloudAccount a;
  a.hotelId = "4321";
  a.password = "clave-rc";
  a.apiKey = kKey;
  return a;
}

// Puts the credentials around one operation element. The operation is pasted in as it stands, so
// it must already be valid XML. The password is a parameter so that a test can send a wrong one.
std::string Envelope(const std::string& operation, const std::string& password = "clave-rc") {
  return "<Request userName=\"4321\" password=\"" + password + "\" apikey=\"" + kKey + "\">" + operation + "</Request>";
}

HttpResponse Post(const FakeRoomCloud& rc, const std::string& body, long timeoutMs = 10000) {
  HttpRequest r;
  r.method = "POST";
  r.url = rc.Url();
  r.caFile = rc.CaFile();
  // An empty CA path means the fake serves plain text, so plain HTTP is allowed just then. With a
  // certificate in play the permission stays off.
  r.allowPlainHttp = rc.CaFile().empty();
  r.timeoutMs = timeoutMs;
  r.headers = {{"Content-Type", "text/xml; charset=UTF-8"}};
  r.body = body;
  return HttpFetch(r);
}

// The period is fixed to 1 and 2 March 2030, the same two days kView asks for, so what a test
// writes through here can be read back with kView.
std::string Modify(const std::string& rows) {
  return Envelope("<modify hotelId=\"4321\" startDate=\"2030-03-01\" endDate=\"2030-03-02\">" + rows + "</modify>");
}

// The quantity is text so that refused values such as "-1" and "2,5" can be sent as well as good
// ones. The room comes before the day in the arguments but after it in the element.
std::string Row(const std::string& room, const std::string& day, const std::string& quantity) {
  return "<availability day=\"" + day + "\" roomId=\"" + room + "\" quantity=\"" + quantity + "\"></availability>";
}

const std::string kView = Envelope("<view hotelId=\"4321\" startDate=\"2030-03-01\" endDate=\"2030-03-02\"/>");
const std::string kRooms = Envelope("<getRooms hotelId=\"4321\"/>");
const std::string kReservations = Envelope("<reservations hotelId=\"4321\" useDLM=\"true\" version=\"3\"/>");

}  // namespace

// One fake serves the whole table, which works because the requests in it just read or are
// refused. Refusals come back with status 200 like the lists, so a client has to find them in the
// body.
TEST(FakeRoomCloud, ListsAndRefusedRequests) {
  FakeRoomCloud rc(TestAccount());
  rc.AddRoom("10", "Doble");
  // The quotes and the ampersand have to come back as entities inside the attribute, while the two
  // UTF-8 bytes of the accented letter stay as they are.
  rc.AddRoom("20", "Suite \"Mar\" & jard\xC3\xADn");
  rc.AddRate("BAR", "Mejor tarifa");
  rc.AddPortal("7", "Portal A");
  struct Case {
    const char* name;
    std::string request, reply;
  } cases[] = {
      {"rooms", kRooms,
       "<Response><room id=\"10\" description=\"Doble\"/>"
       "<room id=\"20\" description=\"Suite &quot;Mar&quot; &amp; jard\xC3\xADn\"/></Response>"},
      {"rates", Envelope("<getRates hotelId=\"4321\"/>"),
       "<Response><rate rateId=\"BAR\" description=\"Mejor tarifa\"/></Response>"},
      {"portals", Envelope("<getPortals hotelId=\"4321\"/>"),
       "<Response><portal id=\"7\" description=\"Portal A\"/></Response>"},
      {"wrong password", Envelope("<getRooms hotelId=\"4321\"/>", "otra"),
       "<Response><error message=\"Authentication failed\"/></Response>"},
      {"wrong api key",
       "<Request userName=\"4321\" password=\"clave-rc\" apikey=\"x\"><getRooms hotelId=\"4321\"/></Request>",
       "<Response><error message=\"Authentication failed\"/></Response>"},
      {"other hotel", Envelope("<getRooms hotelId=\"99\"/>"),
       "<Response><error message=\"Unknown hotel 99\"/></Response>"},
      {"unknown operation", Envelope("<getCities hotelId=\"4321\"/>"),
       "<Response><error message=\"Unknown request getCities\"/></Response>"},
      {"not xml", "<Request userName=", "<Response><error message=\"Malformed request\"/></Response>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Post(rc, c.request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-type"), "text/xml; charset=UTF-8");
    // The body is compared as text, so the order of attributes, the self-closed tags and the lack
    // of white space between elements are part of what the fake has to keep.
    EXPECT_EQ(r.body, kDoc + c.reply);
  }
}

TEST(FakeRoomCloud, ViewReadsTheAvailabilityEarlierModifiesWrote) {
  FakeRoomCloud rc(TestAccount());
  rc.AddRoom("10", "Doble");
  rc.AddRoom("20", "Suite");
  // Puts a value in place without a request, so the view below has to merge what the test set
  // directly with what the modifies wrote.
  rc.SetAvailability("20", "2030-03-02", 5);

  HttpResponse first = Post(rc, Modify(Row("10", "2030-03-01", "3") + Row("10", "2030-03-02", "4")));
  EXPECT_EQ(first.body, kDoc + "<Response><ok/></Response>");
  // Names just the second day of room 10. The 4 written before becomes 0, and the 3 on the first
  // day has to survive, which shows that a modify merges by day and does not replace the room.
  HttpResponse second = Post(rc, Modify(Row("10", "2030-03-02", "0")));
  EXPECT_EQ(second.body, kDoc + "<Response><ok/></Response>");
  EXPECT_EQ(rc.Availability("10", "2030-03-01"), 3);
  EXPECT_EQ(rc.Availability("10", "2030-03-02"), 0) << "the later write wins";
  // A day nobody wrote is told apart from a day set to 0: here it has no value, while the view
  // below reports the same day as quantity 0.
  EXPECT_EQ(rc.Availability("20", "2030-03-01"), std::nullopt);

  // The view fills the period for both rooms, grouped by room and then by day. Room 20 gives 0 for
  // the unset 1 March and 5 for 2 March.
  EXPECT_EQ(Post(rc, kView).body, kDoc + "<Response>"
                                         "<availability day=\"2030-03-01\" roomId=\"10\" quantity=\"3\"/>"
                                         "<availability day=\"2030-03-02\" roomId=\"10\" quantity=\"0\"/>"
                                         "<availability day=\"2030-03-01\" roomId=\"20\" quantity=\"0\"/>"
                                         "<availability day=\"2030-03-02\" roomId=\"20\" quantity=\"5\"/>"
                                         "</Response>");
  // The end lies one day before the start, which is refused as a whole instead of giving an empty
  // list.
  EXPECT_EQ(Post(rc, Envelope("<view hotelId=\"4321\" startDate=\"2030-03-02\" endDate=\"2030-03-01\"/>")).body,
            kDoc + "<Response><error message=\"Invalid dates\"/></Response>");
}

// The good row goes first in each request, so a fake that applied rows while still checking them
// would leave its quantity 2 behind. The rows have to be checked before one is stored.
TEST(FakeRoomCloud, ARefusedModifyChangesNothing) {
  const std::string good = Row("10", "2030-03-01", "2");
  const std::string rate = "<availability day=\"2030-03-01\" roomId=\"10\"><rate rateId=\"%R\" currency=\"EUR\" "
                           "price=\"%P\" minimumStay=\"1\" maximumStay=\"-1\" closed=\"%C\" coa=\"false\" "
                           "cod=\"false\" /></availability>";
  // Fills a copy of the template, so the template can be used again. Each marker has to be present
  // in it: find would otherwise return npos and replace would throw std::out_of_range.
  auto rateRow = [&](const std::string& id, const std::string& price, const std::string& closed) {
    std::string r = rate;
    r.replace(r.find("%R"), 2, id);
    r.replace(r.find("%P"), 2, price);
    r.replace(r.find("%C"), 2, closed);
    return r;
  };
  struct Case {
    const char* name;
    // The id is what the inner error element carries. It is the room of the bad row even when the
    // rate is at fault: the unknown rate NR is reported under id 10.
    std::string row, id, message;
  } cases[] = {
      {"unknown room", Row("99", "2030-03-02", "1"), "99", "Unknown room 99"},
      {"negative quantity", Row("10", "2030-03-02", "-1"), "10", "Invalid quantity on 2030-03-02"},
      {"quantity not a number", Row("10", "2030-03-02", "2,5"), "10", "Invalid quantity on 2030-03-02"},
      {"no such day", Row("10", "2030-02-30", "1"), "10", "Invalid day 2030-02-30"},
      {"unknown rate", rateRow("NR", "10.00", "false"), "10", "Unknown rate NR"},
      {"price with a comma", rateRow("BAR", "10,00", "false"), "10", "Invalid rate values on 2030-03-01"},
      {"flag not true or false", rateRow("BAR", "10.00", "1"), "10", "Invalid rate values on 2030-03-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case, so that a row wrongly stored by one case cannot show up in the
    // checks of the next. Just room 10 and rate BAR are registered, which makes 99 and NR unknown.
    FakeRoomCloud rc(TestAccount());
    rc.AddRoom("10", "Doble");
    rc.AddRate("BAR", "Mejor tarifa");
    EXPECT_EQ(Post(rc, Modify(good + c.row)).body,
              kDoc + "<Response><error message=\"Modify refused\"><error><error id=\"" + c.id + "\" message=\"" +
                  c.message + "\"/></error></error></Response>");
    EXPECT_EQ(rc.Availability("10", "2030-03-01"), std::nullopt) << "the good row is not applied either";
    EXPECT_EQ(rc.RatePrice("BAR", "10", "2030-03-01"), std::nullopt);
  }
}

TEST(FakeRoomCloud, RatePricesAreKeptPerRateRoomAndDay) {
  // No room or rate is registered here, and the modify is still expected to succeed. The refusals
  // for unknown ones are tested above with a fake that has a room and a rate registered.
  FakeRoomCloud rc(TestAccount());
  const std::string rows =
      "<availability day=\"2030-03-01\" roomId=\"10\"><rate rateId=\"BAR\" currency=\"EUR\" price=\"110.00\" "
      "minimumStay=\"2\" maximumStay=\"-1\" closed=\"false\" coa=\"true\" cod=\"true\" /></availability>"
      "<availability day=\"2030-03-01\" roomId=\"20\"><rate rateId=\"BAR\" currency=\"EUR\" price=\"95.50\" "
      "minimumStay=\"1\" maximumStay=\"7\" closed=\"true\" coa=\"false\" cod=\"false\" /></availability>";
  EXPECT_EQ(Post(rc, Modify(rows)).body, kDoc + "<Response><ok/></Response>");

  auto p10 = rc.RatePrice("BAR", "10", "2030-03-01");
  auto p20 = rc.RatePrice("BAR", "20", "2030-03-01");
  // Stops the test here if a price is missing, since the lines below dereference both results.
  ASSERT_TRUE(p10 && p20);
  EXPECT_EQ(p10->currency, "EUR");
  // The price is kept as the text that was sent, so "110.00" does not turn into 110 and no
  // rounding comes in.
  EXPECT_EQ(p10->price, "110.00");
  EXPECT_EQ(p10->minimumStay, 2);
  EXPECT_EQ(p10->maximumStay, -1);
  EXPECT_FALSE(p10->closed);
  EXPECT_TRUE(p10->coa);
  EXPECT_TRUE(p10->cod);
  EXPECT_EQ(p20->price, "95.50");
  EXPECT_EQ(p20->maximumStay, 7);
  EXPECT_TRUE(p20->closed);
  EXPECT_FALSE(p20->coa || p20->cod);
  // 2 March lies inside the period of the modify but had no row, so the period alone creates no
  // price.
  EXPECT_EQ(rc.RatePrice("BAR", "10", "2030-03-02"), std::nullopt);
  EXPECT_EQ(rc.Availability("10", "2030-03-01"), std::nullopt) << "prices leave the availability alone";
}

TEST(FakeRoomCloud, AScriptedBookingIsDeliveredOnceAndReadsBackAsWritten) {
  FakeRoomCloud rc(TestAccount());
  XmlElement room = testing_support::RoomCloudRoom("10", "BAR", "2030-04-01", "2030-04-03");
  room.Set("quantity", "2")
      .Add(testing_support::RoomCloudDayPrice("2030-04-01", "220.00"))
      .Add(testing_support::RoomCloudDayPrice("2030-04-02", "200.00"))
      .Add(testing_support::RoomCloudSupplement("Cuna", "12.50", "1").Set("persons", "3"))
      .Add(testing_support::RoomCloudOffer("Oferta", "15.00"))
      .Add(testing_support::RoomCloudGuest("Luis", "G\xC3\xB3mez <Jr>"));
  XmlElement booking = testing_support::RoomCloudReservation("RC-1", "4");
  // The line break is the hard part of these notes: a raw one inside an attribute is turned into a
  // space by an XML parser, so it reads back unchanged just when it was written as a character
  // reference.
  booking.Set("notes", "Llegada tarde & cuna\nLANGUAGE: es")
      .Add(std::move(room))
      .Add(testing_support::RoomCloudCard("4111111111111111", "12/2031"));
  rc.AddReservation(booking);
  EXPECT_EQ(rc.PendingReservations(), 1u);

  HttpResponse r = Post(rc, kReservations);
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(rc.PendingReservations(), 0u);
  pugi::xml_document doc;
  // Later lookups need no checks of their own: in pugixml a missing node or attribute gives an
  // empty value, so it shows up as a failed comparison and not as a crash.
  ASSERT_TRUE(doc.load_string(r.body.c_str())) << r.body;
  pugi::xml_node reservation = doc.child("Response").child("reservation");
  EXPECT_STREQ(reservation.attribute("crsId").value(), "RC-1");
  EXPECT_STREQ(reservation.attribute("hotelId").value(), "4321") << "the account's hotel when the test sets none";
  EXPECT_STREQ(reservation.attribute("status").value(), "4");
  EXPECT_STREQ(reservation.attribute("notes").value(), "Llegada tarde & cuna\nLANGUAGE: es");
  // The test sets no price on the booking, so this value comes from the support code, as the hotel
  // id does.
  EXPECT_STREQ(reservation.attribute("price").value(), "100.00");
  EXPECT_FALSE(reservation.next_sibling());
  pugi::xml_node room1 = reservation.child("room");
  EXPECT_STREQ(room1.attribute("quantity").value(), "2");
  EXPECT_STREQ(room1.child("dayPrice").next_sibling("dayPrice").attribute("price").value(), "200.00");
  EXPECT_STREQ(room1.child("supplement").attribute("persons").value(), "3");
  EXPECT_STREQ(room1.child("offer").attribute("amount_before_tax").value(), "15.00");
  EXPECT_STREQ(room1.child("guest").attribute("secondName").value(), "G\xC3\xB3mez <Jr>");
  EXPECT_STREQ(reservation.child("ccData").attribute("ccExpireDate").value(), "12/2031");

  EXPECT_EQ(Post(rc, kReservations).body, kDoc + "<Response/>") << "a booking is delivered once";
}

TEST(FakeRoomCloud, AFaultComesOnceAndOnlyForItsOperation) {
  // The parse result converts to true when parsing succeeded. An empty string and bare text both
  // count as not well-formed, because neither has a document element.
  auto wellFormed = [](const std::string& body) { return bool(pugi::xml_document().load_string(body.c_str())); };
  struct Case {
    const char* name;
    std::string operation;  // the request that gets the fault
    RoomCloudFault fault;
    int status;
    std::string body;  // expected reply; "?" when only well-formedness is checked below
    bool wellFormed;
  } cases[] = {
      {"http error", "getRooms", RoomCloudFault::HttpError, 500, kDown, false},
      {"error element", "getRooms", RoomCloudFault::ErrorElement, 200,
       kDoc + "<Response><error message=\"" + kDown + "\"/></Response>", true},
      {"error in a modify", "modify", RoomCloudFault::ErrorElement, 200,
       kDoc + "<Response><error message=\"" + kDown + "\"><error><error id=\"1\" message=\"" + kDown +
           "\"/>"
           "</error></error></Response>",
       true},
      {"warnings", "modify", RoomCloudFault::Warnings, 200,
       kDoc + "<Response><ok/><warnings><warnings><warning message=\"" + kDown +
           "\"/></warnings></warnings>"
           "</Response>",
       true},
      {"empty body", "view", RoomCloudFault::EmptyBody, 200, "", false},
      {"empty response", "reservations", RoomCloudFault::EmptyResponse, 200, kDoc + "<Response/>", true},
      {"malformed", "getRooms", RoomCloudFault::Malformed, 200, "?", false},
      {"no response element", "getRooms", RoomCloudFault::NoResponse, 200, kDoc + "<Fault message=\"" + kDown + "\"/>",
       true},
  };
  // Keyed by operation name, so a case can look up the request that its fault is meant for. The
  // modify writes quantity 6, which the availability check below uses to see whether it was
  // applied.
  const std::map<std::string, std::string> requests = {{"getRooms", kRooms},
                                                       {"modify", Modify(Row("10", "2030-03-01", "6"))},
                                                       {"view", kView},
                                                       {"reservations", kReservations}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRoomCloud rc(TestAccount());
    rc.AddRoom("10", "Doble");
    rc.FailNext(c.operation, c.fault, kDown);
    // The other request has to be one the fault does not name: getRooms serves for this unless it
    // is the target itself, and then the view takes its place. It is sent first, so the fault has
    // to wait for its own operation.
    const std::string other = c.operation == "getRooms" ? kView : kRooms;
    const std::string normalOther = Post(rc, other).body;
    EXPECT_EQ(normalOther.find("error"), std::string::npos) << "another operation is not hit: " << normalOther;

    HttpResponse hit = Post(rc, requests.at(c.operation));
    EXPECT_EQ(hit.status, c.status);
    if (c.body != "?") {
      EXPECT_EQ(hit.body, c.body);
    }
    EXPECT_EQ(wellFormed(hit.body), c.wellFormed) << hit.body;
    // For a modify this tells a reply with warnings, where the quantity is stored, from an error
    // element, where it is not. In the remaining cases nothing has written a quantity, so no value
    // is expected either.
    EXPECT_EQ(rc.Availability("10", "2030-03-01").has_value(), c.fault == RoomCloudFault::Warnings)
        << "only a warned modify is applied";

    HttpResponse after = Post(rc, requests.at(c.operation));
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body.find(kDown), std::string::npos) << "the fault was used up";
    EXPECT_TRUE(wellFormed(after.body));
  }
}

TEST(FakeRoomCloud, EveryRequestIsLoggedWithItsBodyAsSent) {
  FakeRoomCloud rc(TestAccount());
  const std::string modify = Modify(Row("10", "2030-03-01", "1"));
  Post(rc, kRooms);
  Post(rc, modify);
  HttpRequest get;
  // Cuts the URL before "/be/", which leaves scheme, host and port, and adds a path the fake does
  // not serve. The 404 is logged like the others.
  get.url = rc.Url().substr(0, rc.Url().find("/be/")) + "/other";
  get.caFile = rc.CaFile();
  get.timeoutMs = 10000;
  EXPECT_EQ(HttpFetch(get).status, 404);
  Post(rc, "not xml at all");

  auto log = rc.Requests();
  // The loop below indexes want by the length of the log, so the two sizes have to agree before it
  // runs.
  ASSERT_EQ(log.size(), 4u);
  // The rows stand in the order of sending. The operation is empty where none could be read: for
  // the GET and for the body that is not XML.
  struct Want {
    const char* operation;
    const char* method;
    const char* target;
    std::string body;
  } want[] = {{"getRooms", "POST", "/be/search/xml.jsp", kRooms},
              {"modify", "POST", "/be/search/xml.jsp", modify},
              {"", "GET", "/other", ""},
              {"", "POST", "/be/search/xml.jsp", "not xml at all"}};
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].operation, want[i].operation);
    EXPECT_EQ(log[i].http.method, want[i].method);
    EXPECT_EQ(log[i].http.target, want[i].target);
    EXPECT_EQ(log[i].http.body, want[i].body);
  }
  // The name is looked up in lower case although Post sends it as Content-Type.
  EXPECT_EQ(log[0].http.headers["content-type"], "text/xml; charset=UTF-8");
}
