/*
 * Plays the booking service's side of an XML exchange for tests, keeping its state in memory.
 * Handle runs on the HTTP server's thread: it records the request, checks method and path, takes a
 * scripted fault if one matches, and otherwise lets Process parse the body, check the account and
 * build the reply's children. XmlElement then turns that tree into text. Tests fill and read the
 * same lists and maps from their own thread, so both sides go through mutex_, which Handle holds
 * from recording to reply. The RoomCloud... builders only make elements; a booking reaches a
 * client once it is queued with AddReservation.
 */
#include "support/fake_roomcloud.h"
#include "support/fake_channel_common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <initializer_list>

namespace testing_support {

namespace {

using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

// Appends the attributes as listed, so list order is the order Write uses. Names are not compared
// here; replacing a value later is the job of Set.
XmlElement Make(const char* name, Attributes attributes) {
  XmlElement e(name);
  for (const auto& [n, v] : attributes) e.attributes.emplace_back(n, v);
  return e;
}

// The range is checked before the cast, so a number such as 2147483648 gives nothing instead of a
// wrapped int.
std::optional<int> ParseInt(const std::string& s) {
  auto v = ParseWholeNumber(s);
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return int(*v);
}

// Matches the two lower-case words exactly. A missing attribute reads as an empty string in
// pugixml and gives nothing, which is how modify notices a rate row that lacks one of its flags.
std::optional<bool> ParseFlag(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

// ParseDay and FormatDay must use the same format: view looks availability up by FormatDay's text,
// while modify and SetAvailability store the day text they were given.
std::optional<std::chrono::sys_days> ParseDay(const std::string& s) { return ParseDayText(s, DayFormat::Iso); }
std::string FormatDay(std::chrono::sys_days day) { return FormatDayText(day, DayFormat::Iso); }

XmlElement Error(const std::string& message) { return Make("error", {{"message", message}}); }

// The operation element inside <Request>; empty when the body is not one.
std::string OperationOf(const std::string& body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return {};
  // pugixml answers calls on a missing node with another empty node and an empty name, so a
  // document without a Request element needs no separate check.
  return doc.child("Request").first_child().name();
}

// The line breaks keep the parts apart: rate "1" with room "23" and rate "12" with room "3" would
// share a key if simply joined. RatePrice and modify both build their keys here, so the order of
// the parts has to stay the same for both.
std::string RatePriceKey(const std::string& rateId, const std::string& roomId, const std::string& day) {
  return rateId + '\n' + roomId + '\n' + day;
}

const char* const kDocumentStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

// ---------------------------------------------------------------- XmlElement

XmlElement& XmlElement::Set(const std::string& attribute, const std::string& value) {
  // Overwrites in place, so a changed attribute keeps its position in the written element.
  for (auto& [n, v] : attributes)
    if (n == attribute) {
      v = value;
      return *this;
    }
  attributes.emplace_back(attribute, value);
  return *this;
}

// An absent attribute and an empty one look the same to the caller; AddReservation relies on that
// to fill in the hotel for both.
std::string XmlElement::Get(const std::string& attribute) const {
  for (const auto& [n, v] : attributes)
    if (n == attribute) return v;
  return {};
}

// Gives back an lvalue reference even when called on a temporary. Passing the result on by value
// therefore copies the element, and a reference to it must not be kept beyond the full expression.
XmlElement& XmlElement::Add(XmlElement child) {
  children.push_back(std::move(child));
  return *this;
}

// Works depth first, each child writing its own subtree. Only attribute values are escaped;
// element and attribute names go out as they are, so they must already be valid XML names.
// Elements hold no text of their own.
std::string XmlElement::Write() const {
  std::string out = "<" + name;
  for (const auto& [n, v] : attributes) {
    out += " " + n + "=\"";
    AppendXmlEscaped(v, out);
    out += "\"";
  }
  if (children.empty()) return out + "/>";
  out += ">";
  for (const auto& c : children) out += c.Write();
  return out + "</" + name + ">";
}

// ---------------------------------------------------------------- booking elements

XmlElement RoomCloudReservation(const std::string& crsId, const std::string& status) {
  // crsId fills both crsId and id, and hotelId stays blank for AddReservation to complete. The
  // amounts agree with each other (price 100.00, prepaid 0.00, guest_left_to_pay 100.00), but
  // nothing recalculates them: a test that changes one must also set the others it depends on.
  return Make("reservation", {{"crsId", crsId},
                              {"hotelId", ""},
                              {"id", crsId},
                              {"portalId", "1"},
                              {"checkin", "2030-01-10"},
                              {"checkout", "2030-01-11"},
                              {"firstName", "Ana"},
                              {"lastName", "Ruiz"},
                              {"rooms", "1"},
                              {"adults", "2"},
                              {"children", "0"},
                              {"persons", "2"},
                              {"city", ""},
                              {"country", ""},
                              {"email", "ana.ruiz@example.test"},
                              {"telephone", "600000000"},
                              {"address", ""},
                              {"zipCode", ""},
                              {"shop", "0"},
                              {"price", "100.00"},
                              {"prepaid", "0.00"},
                              {"commission", "0.00"},
                              {"ota_left_to_pay", "0.00"},
                              {"guest_left_to_pay", "100.00"},
                              {"status", status},
                              {"cancancel", "1"},
                              {"currencycode", "EUR"},
                              {"paymentType", ""},
                              {"notes", ""},
                              {"offer", ""},
                              {"creation_date", "2030-01-01 10:00:00"},
                              {"dlm", "2030-01-01 10:00:00"},
                              {"cancellation_date", ""},
                              {"source_of_business", ""}});
}

XmlElement RoomCloudRoom(const std::string& roomId, const std::string& rateId, const std::string& checkin,
                         const std::string& checkout) {
  // The dates come from the caller but the prices do not follow them: totalPrice stays 100.00 for
  // a stay of two nights too, unless the test sets it.
  return Make("room", {{"id", roomId},
                       {"description", "Doble"},
                       {"portalRoomDescription", "Doble"},
                       {"checkin", checkin},
                       {"checkout", checkout},
                       {"rateId", rateId},
                       {"rateDescription", "Tarifa"},
                       {"portalRateDescription", "Tarifa"},
                       {"quantity", "1"},
                       {"currency", "EUR"},
                       {"price", "100.00"},
                       {"totalPrice", "100.00"},
                       {"adults", "2"},
                       {"children", "0"},
                       {"childrenPrice", "0.00"},
                       {"extraAdults", "0"},
                       {"extraAdultsPrice", "0.00"},
                       {"commission", "0.00"},
                       {"cancellation_policy", ""},
                       {"status", "4"}});
}

// roomId and rateId are left blank; a test that needs the price tied to a room or rate sets them
// itself.
XmlElement RoomCloudDayPrice(const std::string& day, const std::string& price) {
  return Make("dayPrice", {{"roomId", ""},
                           {"day", day},
                           {"price", price},
                           {"childrenPrice", "0.00"},
                           {"extraAdultsPrice", "0.00"},
                           {"roomDescription", ""},
                           {"portalRoomDescription", ""},
                           {"rateId", ""},
                           {"rateDescription", ""},
                           {"portalRateDescription", ""}});
}

XmlElement RoomCloudGuest(const std::string& firstName, const std::string& secondName) {
  return Make("guest", {{"roomId", ""},
                        {"firstName", firstName},
                        {"secondName", secondName},
                        {"address", ""},
                        {"city", ""},
                        {"zipcode", ""},
                        {"telephone", ""},
                        {"email", ""},
                        {"country", ""}});
}

XmlElement RoomCloudSupplement(const std::string& description, const std::string& price, const std::string& type) {
  return Make("supplement", {{"roomId", ""},
                             {"description", description},
                             {"roomsQuantity", "1"},
                             {"price", price},
                             {"number", "1"},
                             {"type", type},
                             {"persons", "1"},
                             {"supplementId", ""},
                             {"roomDescription", ""},
                             {"portalRoomDescription", ""},
                             {"rateId", ""},
                             {"rateDescription", ""},
                             {"portalRateDescription", ""}});
}

XmlElement RoomCloudOffer(const std::string& description, const std::string& amountBeforeTax) {
  // The one amount is written both before and after tax; a test that needs them to differ sets
  // amount_after_tax afterwards.
  return Make("offer", {{"offerId", ""},
                        {"description", description},
                        {"type", ""},
                        {"amount_before_tax", amountBeforeTax},
                        {"amount_after_tax", amountBeforeTax}});
}

XmlElement RoomCloudCard(const std::string& number, const std::string& expireDate) {
  return Make("ccData", {{"ccNumber", number},
                         {"ccExpireDate", expireDate},
                         {"ccHolder", ""},
                         {"ccCode", ""},
                         {"vccCurrentBalance", "0.00"},
                         {"vccActivationDate", ""},
                         {"vccExpirationDate", ""},
                         {"ccInvalid", "false"},
                         {"ccInvalidDlm", ""}});
}

XmlElement RoomCloudTax(const std::string& description, const std::string& amount) {
  return Make("tax", {{"description", description}, {"amount", amount}});
}

// Both parameters are strings and the VAT is written before the name, so arguments passed in
// attribute order compile but end up swapped.
XmlElement RoomCloudCompany(const std::string& name, const std::string& vat) {
  return Make("Company", {{"CompanyId", ""},
                          {"CompanyVat", vat},
                          {"CompanyName", name},
                          {"CompanyAddress", ""},
                          {"CompanyCountry", ""},
                          {"CompanyCity", ""},
                          {"CompanyTelephone", ""},
                          {"CompanyEmail", ""},
                          {"CompanyPostalcode", ""}});
}

// ---------------------------------------------------------------- FakeRoomCloud

FakeRoomCloud::FakeRoomCloud(RoomCloudAccount account, FakeHttpTransport transport) : account_(std::move(account)) {
  // The server is created in the constructor body, when the other members already exist, because
  // its thread may call Handle through the captured this as soon as it listens.
  server_ = std::make_unique<FakeHttpServer>([this](const FakeHttpRequest& r) { return Handle(r); }, transport);
}

// Destroying the server joins its thread, so no Handle call can still be using the mutex, lists or
// maps when they are destroyed.
FakeRoomCloud::~FakeRoomCloud() { server_.reset(); }

std::string FakeRoomCloud::Url() const { return server_->Url(kPath); }
const std::string& FakeRoomCloud::CaFile() const { return server_->CaFile(); }

// The lock is needed because Process reads these lists on the server's thread. Ids are not
// compared, so adding the same one twice lists it twice.
void FakeRoomCloud::AddRoom(const std::string& id, const std::string& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  rooms_.emplace_back(id, description);
}

void FakeRoomCloud::AddRate(const std::string& rateId, const std::string& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  rates_.emplace_back(rateId, description);
}

void FakeRoomCloud::AddPortal(const std::string& id, const std::string& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  portals_.emplace_back(id, description);
}

void FakeRoomCloud::SetAvailability(const std::string& roomId, const std::string& day, int quantity) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The room need not have been added with AddRoom; a view then lists it after the added ones.
  availability_[{roomId, day}] = quantity;
}

std::optional<int> FakeRoomCloud::Availability(const std::string& roomId, const std::string& day) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = availability_.find({roomId, day});
  if (it == availability_.end()) return std::nullopt;
  return it->second;
}

std::optional<RoomCloudRatePrice> FakeRoomCloud::RatePrice(const std::string& rateId, const std::string& roomId,
                                                           const std::string& day) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ratePrices_.find(RatePriceKey(rateId, roomId, day));
  if (it == ratePrices_.end()) return std::nullopt;
  return it->second;
}

void FakeRoomCloud::AddReservation(XmlElement reservation) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a blank hotelId is filled in, so a test can queue a booking that names another hotel.
  if (reservation.Get("hotelId").empty()) reservation.Set("hotelId", account_.hotelId);
  reservations_.push_back(std::move(reservation));
}

size_t FakeRoomCloud::PendingReservations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // While RepeatReservations is on, deliveries do not lower this count.
  return reservations_.size();
}

void FakeRoomCloud::RepeatReservations(bool repeat) {
  std::lock_guard<std::mutex> lock(mutex_);
  repeatReservations_ = repeat;
}

void FakeRoomCloud::FailNext(const std::string& operation, RoomCloudFault fault, const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back({operation, fault, message});
}

std::vector<RoomCloudRequest> FakeRoomCloud::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so the caller can go through it while the server keeps
  // adding requests.
  return requests_;
}

FakeHttpResponse FakeRoomCloud::Handle(const FakeHttpRequest& request) {
  FakeHttpResponse resp;
  resp.headers = {{"Content-Type", "text/xml; charset=UTF-8"}};
  // Held until the reply is built, so a test never sees a half-applied modify. The mutex is not
  // recursive: code called from here must use the members directly, since the public methods would
  // lock it again and hang.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string operation = OperationOf(request.body);
  // Recorded before any check, so requests with a wrong method or path also show up in Requests().
  requests_.push_back({operation, request});
  if (request.method != "POST" || request.target != kPath) return FakeNotFound();

  // Taken before the account is checked, so a request with a wrong password uses up a fault too.
  // The cases that return below never reach Process: a modify writes nothing and queued bookings
  // stay queued.
  std::optional<PendingFault> fault = TakeFault(faults_, operation);

  XmlElement response("Response");
  if (fault) {
    switch (fault->fault) {
      case RoomCloudFault::HttpError: return FakeServerError(fault->message);
      case RoomCloudFault::EmptyBody: return resp;
      case RoomCloudFault::Malformed:
        // The std::string is needed because two C strings cannot be added. The text breaks off
        // before an attribute value, which no XML parser accepts.
        resp.body = std::string(kDocumentStart) + "<Response><room id=\"1\" description=";
        return resp;
      case RoomCloudFault::NoResponse:
        resp.body = kDocumentStart + Make("Fault", {{"message", fault->message}}).Write();
        return resp;
      case RoomCloudFault::EmptyResponse: resp.body = kDocumentStart + response.Write(); return resp;
      // The braces give the local error a scope of its own; without them the later case labels
      // would jump past its initialization and not compile.
      case RoomCloudFault::ErrorElement: {
        XmlElement error = Error(fault->message);
        // For modify the details sit two levels further down, an error holding an error, the same
        // nesting Process builds for refused rows.
        if (operation == "modify")
          error.Add(XmlElement("error").Add(Make("error", {{"id", "1"}, {"message", fault->message}})));
        resp.body = kDocumentStart + response.Add(std::move(error)).Write();
        return resp;
      }
      case RoomCloudFault::Warnings:
      case RoomCloudFault::Slow: break;  // the normal reply, changed below
    }
  }
  // By now Process has taken effect, so with Warnings or Slow a modify is stored and bookings
  // leave the queue as usual.
  response.children = Process(request.body);
  if (fault && fault->fault == RoomCloudFault::Warnings)
    response.Add(
        XmlElement("warnings").Add(XmlElement("warnings").Add(Make("warning", {{"message", fault->message}}))));
  resp.body = kDocumentStart + response.Write();
  if (fault && fault->fault == RoomCloudFault::Slow) TrickleOverTenSeconds(resp);
  return resp;
}

// Problems come back as a single error element, which Handle sends with status 200. The checks run
// from envelope to credentials to hotel, and the first failure decides the message.
std::vector<XmlElement> FakeRoomCloud::Process(const std::string& body) {
  pugi::xml_document doc;
  // The nodes used below are handles into doc and stay valid only as long as it lives.
  pugi::xml_node envelope;
  if (doc.load_buffer(body.data(), body.size())) envelope = doc.child("Request");
  if (!envelope || !envelope.first_child()) return {Error("Malformed request")};
  // Each comparison has a std::string on one side, so it compares text and not pointers. A missing
  // attribute reads as empty and does not match a non-empty setting.
  if (envelope.attribute("userName").value() != account_.hotelId ||
      envelope.attribute("password").value() != account_.password ||
      (!account_.apiKey.empty() && envelope.attribute("apikey").value() != account_.apiKey))
    return {Error("Authentication failed")};
  // Only the first child is carried out; a second operation in the same envelope has no effect.
  const pugi::xml_node op = envelope.first_child();
  const std::string name = op.name();
  if (op.attribute("hotelId").value() != account_.hotelId)
    return {Error(std::string("Unknown hotel ") + op.attribute("hotelId").value())};

  std::vector<XmlElement> out;
  // The key parameter exists because rates carry their id in rateId while rooms and portals use
  // id.
  auto list = [&](const std::vector<std::pair<std::string, std::string>>& items, const char* element, const char* key) {
    for (const auto& [id, description] : items) out.push_back(Make(element, {{key, id}, {"description", description}}));
    return out;
  };
  if (name == "getRooms") return list(rooms_, "room", "id");
  if (name == "getRates") return list(rates_, "rate", "rateId");
  if (name == "getPortals") return list(portals_, "portal", "id");

  if (name == "view") {
    auto start = ParseDay(op.attribute("startDate").value()), end = ParseDay(op.attribute("endDate").value());
    // Both ends are included: 2030-01-10 to 2030-01-12 gives three rows per room, and equal dates
    // give one. A distance of exactly 1000 days still passes, making 1001 rows per room.
    if (!start || !end || *end < *start || *end - *start > std::chrono::days(1000)) return {Error("Invalid dates")};
    std::vector<std::string> roomIds;
    for (const auto& room : rooms_) roomIds.push_back(room.first);
    // Adds rooms known only through their availability, after the listed ones. The map has an
    // entry per room and day, so the search keeps a room with many days from being added again.
    for (const auto& entry : availability_)
      if (std::find(roomIds.begin(), roomIds.end(), entry.first.first) == roomIds.end())
        roomIds.push_back(entry.first.first);
    for (const auto& roomId : roomIds)
      for (auto day = *start; day <= *end; day += std::chrono::days(1)) {
        const std::string dayText = FormatDay(day);
        auto it = availability_.find({roomId, dayText});
        out.push_back(Make("availability", {{"day", dayText},
                                            {"roomId", roomId},
                                            {"quantity", std::to_string(it == availability_.end() ? 0 : it->second)}}));
      }
    return out;
  }

  if (name == "modify") {
    if (!ParseDay(op.attribute("startDate").value()) || !ParseDay(op.attribute("endDate").value()))
      return {Error("Invalid dates")};
    // An empty list accepts any id, so a test that adds no rooms or rates can still send modifies;
    // from the first entry on, the id has to be listed.
    auto known = [](const std::vector<std::pair<std::string, std::string>>& items, const std::string& id) {
      return items.empty() || std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.first == id; });
    };
    // Every row is checked before any is applied: a refused modify changes nothing.
    XmlElement details("error");
    // Accepted rows wait in these two lists, already keyed like the maps they will go into, until
    // the whole request has been checked.
    std::vector<std::pair<std::pair<std::string, std::string>, int>> quantities;
    std::vector<std::pair<std::string, RoomCloudRatePrice>> prices;
    for (pugi::xml_node row : op.children("availability")) {
      const std::string day = row.attribute("day").value(), roomId = row.attribute("roomId").value();
      // Notes the problem under the row's room id and lets the loop go on, so one reply names
      // every refused row and not just the first.
      auto refuse = [&](const std::string& why) { details.Add(Make("error", {{"id", roomId}, {"message", why}})); };
      if (!ParseDay(day)) {
        refuse("Invalid day " + day);
        continue;
      }
      if (!known(rooms_, roomId)) {
        refuse("Unknown room " + roomId);
        continue;
      }
      if (pugi::xml_node rate = row.child("rate")) {
        RoomCloudRatePrice p;
        const std::string rateId = rate.attribute("rateId").value();
        p.currency = rate.attribute("currency").value();
        // Kept as text so that RatePrice returns exactly what was sent, for example "80.50" with
        // its last zero.
        p.price = rate.attribute("price").value();
        auto minStay = ParseInt(rate.attribute("minimumStay").value());
        auto maxStay = ParseInt(rate.attribute("maximumStay").value());
        auto closed = ParseFlag(rate.attribute("closed").value()), coa = ParseFlag(rate.attribute("coa").value()),
             cod = ParseFlag(rate.attribute("cod").value());
        // An unknown rate is reported ahead of bad values, so a rate row adds at most one error.
        // The values are dereferenced only in the last branch, after all of them were found
        // present.
        if (!known(rates_, rateId)) refuse("Unknown rate " + rateId);
        else if (!IsPlainDecimal(p.price) || !minStay || !maxStay || !closed || !coa || !cod)
          refuse("Invalid rate values on " + day);
        else {
          p.minimumStay = *minStay;
          p.maximumStay = *maxStay;
          p.closed = *closed;
          p.coa = *coa;
          p.cod = *cod;
          prices.emplace_back(RatePriceKey(rateId, roomId, day), p);
        }
        // Rate rows end here; otherwise one without a quantity would be refused by the check
        // below.
        continue;
      }
      auto quantity = ParseInt(row.attribute("quantity").value());
      // Zero is a valid quantity; -1 is refused.
      if (!quantity || *quantity < 0) refuse("Invalid quantity on " + day);
      else quantities.push_back({{roomId, day}, *quantity});
    }
    if (!details.children.empty()) return {Error("Modify refused").Add(std::move(details))};
    // Nothing can be refused any more from here. Rows are applied in the order sent, so with
    // quantities 3 and then 5 for the same room and day, 5 remains.
    for (const auto& [key, quantity] : quantities) availability_[key] = quantity;
    for (const auto& [key, price] : prices) ratePrices_[key] = price;
    return {XmlElement("ok")};
  }

  if (name == "reservations") {
    // Returns a copy, which leaves the queue as it was for the next request.
    if (repeatReservations_) return reservations_;
    out = std::move(reservations_);
    // A moved-from vector is valid but its content is unspecified; clearing it makes sure the next
    // request finds an empty queue.
    reservations_.clear();
    return out;
  }
  return {Error("Unknown request " + name)};
}

}  // namespace testing_support
