/*
 * Plays the WuBook XML-RPC service over a fake HTTP server, with its state held in memory. A
 * request goes through Handle, which parses and records it, applies a queued fault if there is
 * one, and otherwise passes the call to Process and wraps its Answer as XML. Process checks the
 * token and the property code, then reads or updates the same tables that the Add and Set methods
 * fill and the query methods read. One mutex guards those tables, the queued faults and the
 * recorded requests. Days arrive as dd/mm/yyyy and are stored in ISO form, so both sides meet on
 * one key.
 */
#include "support/fake_wubook.h"
#include "support/fake_channel_common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

const char* const kDocumentStart = "<?xml version=\"1.0\"?>";

// The text is kept as given, with no check that it fits the kind; Process parses numbers where it
// needs them.
XmlRpcValue Scalar(XmlRpcValue::Kind kind, std::string text) {
  XmlRpcValue v;
  v.kind = kind;
  v.text = std::move(text);
  return v;
}

// ---------------------------------------------------------------- reading requests

XmlRpcValue ParseTyped(pugi::xml_node typed);

// The values a <value> element holds: each typed child element, or its text
// when it has none (a value without a type element is a string).
std::vector<XmlRpcValue> ParseValueItems(pugi::xml_node value) {
  // A list is returned because one <value> may hold several typed elements:
  // <value><int>1</int><int>2</int></value> yields two items. An array takes them all, while
  // ParseValue keeps the first.
  std::vector<XmlRpcValue> out;
  for (pugi::xml_node c : value.children())
    if (c.type() == pugi::node_element) out.push_back(ParseTyped(c));
  if (out.empty()) out.push_back(XmlRpcValue::String(value.text().get()));
  return out;
}

// Calling front() is valid because ParseValueItems puts in a string, empty if need be, when it
// finds no element.
XmlRpcValue ParseValue(pugi::xml_node value) { return ParseValueItems(value).front(); }

// Recurses through ParseValue and ParseValueItems for structs and arrays. A type name not handled
// here becomes a string with the element's text, so an unfamiliar scalar does not make the call
// unreadable.
XmlRpcValue ParseTyped(pugi::xml_node typed) {
  const std::string type = typed.name();
  if (type == "int" || type == "i4") return Scalar(XmlRpcValue::Kind::Int, typed.text().get());
  if (type == "double") return Scalar(XmlRpcValue::Kind::Double, typed.text().get());
  if (type == "boolean") return Scalar(XmlRpcValue::Kind::Boolean, typed.text().get());
  if (type == "struct") {
    XmlRpcValue s = XmlRpcValue::Struct();
    // Members are appended as they come, so a repeated name is kept twice and Member() finds the
    // first.
    for (pugi::xml_node m : typed.children("member"))
      s.members.emplace_back(m.child("name").text().get(), ParseValue(m.child("value")));
    return s;
  }
  if (type == "array") {
    XmlRpcValue a = XmlRpcValue::Array();
    for (pugi::xml_node v : typed.child("data").children("value"))
      for (auto& item : ParseValueItems(v)) a.items.push_back(std::move(item));
    return a;
  }
  return XmlRpcValue::String(typed.text().get());
}

// Method name and parameters; false when the body is no method call.
bool ParseCall(const std::string& body, std::string& method, std::vector<XmlRpcValue>& params) {
  // On a false return the outputs may be partly filled, for instance with parameters but an empty
  // method name; Handle clears them in that case.
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return false;
  pugi::xml_node call = doc.child("methodCall");
  if (!call) return false;
  method = call.child("methodName").text().get();
  for (pugi::xml_node p : call.child("params").children("param")) {
    // Text or other non-element nodes ahead of the first element are skipped. A param with no
    // element at all still adds an empty string, so the parameters after it keep their positions.
    pugi::xml_node first = p.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first) params.push_back(XmlRpcValue::String(""));
    else if (std::string(first.name()) == "value") params.push_back(ParseValue(first));
    else params.push_back(ParseTyped(first));  // a bare <array> or <struct> in the param
  }
  return !method.empty();
}

// ---------------------------------------------------------------- writing replies

std::string MethodResponse(const XmlRpcValue& param) {
  return std::string(kDocumentStart) + "<methodResponse><params><param>" + param.Write() +
         "</param></params></methodResponse>";
}

std::string FaultResponse(int code, const std::string& message) {
  XmlRpcValue fault = XmlRpcValue::Struct();
  fault.Set("faultCode", XmlRpcValue::Int(code)).Set("faultString", XmlRpcValue::String(message));
  return std::string(kDocumentStart) + "<methodResponse><fault>" + fault.Write() + "</fault></methodResponse>";
}

// The line breaks keep the parts apart: without them plan 1 with room 23 and plan 12 with room 3
// would give the same key. Prices and restrictions both use this form, in separate maps.
std::string Key(long long plan, long long room, const std::string& isoDay) {
  return std::to_string(plan) + '\n' + std::to_string(room) + '\n' + isoDay;
}

// Empty when the text is not a day in dd/mm/yyyy form; callers must test it before use.
std::optional<std::chrono::sys_days> Day(const std::string& text) {
  return ParseDayText(text, DayFormat::DayMonthYear);
}
std::string Iso(std::chrono::sys_days day) { return FormatDayText(day, DayFormat::Iso); }

}  // namespace

// ---------------------------------------------------------------- XmlRpcValue

XmlRpcValue XmlRpcValue::String(std::string text) { return Scalar(Kind::String, std::move(text)); }
// The number is held as decimal text, like the other scalars, so Write needs no conversion.
XmlRpcValue XmlRpcValue::Int(long long value) { return Scalar(Kind::Int, std::to_string(value)); }
XmlRpcValue XmlRpcValue::Double(std::string text) { return Scalar(Kind::Double, std::move(text)); }

XmlRpcValue XmlRpcValue::Struct() {
  XmlRpcValue v;
  v.kind = Kind::Struct;
  return v;
}

XmlRpcValue XmlRpcValue::Array() {
  XmlRpcValue v;
  v.kind = Kind::Array;
  return v;
}

// A member already present is replaced where it stands and a new one goes to the end, so the order
// of first insertion is the order written. Returning the object lets calls be chained.
XmlRpcValue& XmlRpcValue::Set(const std::string& member, XmlRpcValue value) {
  for (auto& [n, v] : members)
    if (n == member) {
      v = std::move(value);
      return *this;
    }
  members.emplace_back(member, std::move(value));
  return *this;
}

XmlRpcValue& XmlRpcValue::Add(XmlRpcValue item) {
  items.push_back(std::move(item));
  return *this;
}

// The pointer leads into `members` and holds only until that vector is changed.
const XmlRpcValue* XmlRpcValue::Member(const std::string& name) const {
  for (const auto& [n, v] : members)
    if (n == name) return &v;
  return nullptr;
}

// Recursive: a struct or array writes its children through the same method, each in its own
// <value>. Int(5) gives <value><int>5</int></value>.
std::string XmlRpcValue::Write() const {
  std::string out = "<value>";
  auto scalar = [&](const char* type) {
    out += std::string("<") + type + ">";
    // Texts and member names are escaped, so a name with & or < in it leaves the reply well
    // formed.
    AppendXmlEscaped(text, out);
    out += std::string("</") + type + ">";
  };
  switch (kind) {
    case Kind::String: scalar("string"); break;
    case Kind::Int: scalar("int"); break;
    case Kind::Double: scalar("double"); break;
    case Kind::Boolean: scalar("boolean"); break;
    case Kind::Struct:
      out += "<struct>";
      for (const auto& [n, v] : members) {
        out += "<member><name>";
        AppendXmlEscaped(n, out);
        out += "</name>" + v.Write() + "</member>";
      }
      out += "</struct>";
      break;
    case Kind::Array:
      out += "<array><data>";
      for (const auto& v : items) out += v.Write();
      out += "</data></array>";
      break;
  }
  return out + "</value>";
}

// ---------------------------------------------------------------- booking values

XmlRpcValue WuBookBooking(long long code, int status) {
  // Gives a complete booking for one night and two guests, with no rooms. A test changes what it
  // needs with Set, which replaces the default in place: Set("amount", Double("80.00")) leaves one
  // amount member, not two.
  XmlRpcValue vat = XmlRpcValue::Struct();
  vat.Set("vat_included", XmlRpcValue::Int(1));
  XmlRpcValue b = XmlRpcValue::Struct();
  b.Set("reservation_code", XmlRpcValue::Int(code))
      .Set("status", XmlRpcValue::Int(status))
      .Set("status_reason", XmlRpcValue::String(""))
      .Set("date_received_time", XmlRpcValue::String("01/01/2030 10:00:00"))
      .Set("date_arrival", XmlRpcValue::String("10/01/2030"))
      .Set("date_departure", XmlRpcValue::String("11/01/2030"))
      .Set("customer_name", XmlRpcValue::String("Ana"))
      .Set("customer_surname", XmlRpcValue::String("Ruiz"))
      .Set("customer_mail", XmlRpcValue::String("ana.ruiz@example.test"))
      .Set("customer_phone", XmlRpcValue::String("600000000"))
      .Set("customer_address", XmlRpcValue::String(""))
      .Set("customer_city", XmlRpcValue::String(""))
      .Set("customer_zip", XmlRpcValue::String(""))
      .Set("customer_country", XmlRpcValue::String(""))
      .Set("customer_notes", XmlRpcValue::String(""))
      .Set("arrival_hour", XmlRpcValue::String(""))
      .Set("men", XmlRpcValue::Int(2))
      .Set("children", XmlRpcValue::Int(0))
      .Set("amount", XmlRpcValue::Double("100.00"))
      .Set("booked_rate", XmlRpcValue::Int(0))
      .Set("id_channel", XmlRpcValue::Int(0))
      .Set("channel_reservation_code", XmlRpcValue::String(""))
      .Set("channel_data", std::move(vat))
      .Set("modified_reservations", XmlRpcValue::Array())
      .Set("cc_info", XmlRpcValue::Int(0))
      .Set("rooms", XmlRpcValue::String(""))
      .Set("boards", XmlRpcValue::Struct())
      .Set("booked_rooms", XmlRpcValue::Array());
  return b;
}

XmlRpcValue WuBookBookedRoom(long long roomId, std::vector<XmlRpcValue> days) {
  XmlRpcValue nights = XmlRpcValue::Array();
  // One entry per night, normally from WuBookRoomDay; the list is taken as it is, with no check
  // against the booking's dates.
  nights.items = std::move(days);
  XmlRpcValue r = XmlRpcValue::Struct();
  r.Set("room_id", XmlRpcValue::Int(roomId)).Set("roomdays", std::move(nights));
  return r;
}

XmlRpcValue WuBookRoomDay(const std::string& day, const std::string& price, long long rateId) {
  // The day comes last: a reader that takes the price it has read so far
  // when it meets the day gets this night's price.
  XmlRpcValue d = XmlRpcValue::Struct();
  d.Set("rate_id", XmlRpcValue::Int(rateId))
      .Set("price", XmlRpcValue::Double(price))
      .Set("day", XmlRpcValue::String(day));
  return d;
}

XmlRpcValue WuBookCard(int type, const std::string& number, const std::string& cvv, const std::string& owner,
                       const std::string& expiring) {
  XmlRpcValue c = XmlRpcValue::Struct();
  c.Set("cc_type", XmlRpcValue::Int(type))
      .Set("cc_number", XmlRpcValue::String(number))
      .Set("cc_cvv", XmlRpcValue::String(cvv))
      .Set("cc_owner", XmlRpcValue::String(owner))
      .Set("cc_expiring", XmlRpcValue::String(expiring));
  return c;
}

// ---------------------------------------------------------------- FakeWuBook

struct FakeWuBook::Answer {
  // By default an Answer is a success with an empty string, which Handle sends as the array [code,
  // result]. The two flags choose the other reply shapes.
  int code = 0;
  XmlRpcValue result = XmlRpcValue::String("");
  bool bare = false;   // the result is the whole reply parameter (get_channels_info)
  bool fault = false;  // an XML-RPC fault: the method does not exist
};

FakeWuBook::FakeWuBook(WuBookAccount account, FakeHttpTransport transport) : account_(std::move(account)) {
  // The handler captures `this`, so the object must stay where it is while the server exists.
  server_ = std::make_unique<FakeHttpServer>([this](const FakeHttpRequest& r) { return Handle(r); }, transport);
}

// The handler uses the mutex and the tables, so the server is ended here, before any member is
// destroyed.
FakeWuBook::~FakeWuBook() { server_.reset(); }

std::string FakeWuBook::Url() const { return server_->Url(kPath); }
const std::string& FakeWuBook::CaFile() const { return server_->CaFile(); }

void FakeWuBook::AddRoom(long long id, const std::string& shortname, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // While no room is registered the update calls accept any room id; from the first one on, ids
  // not registered are refused with -5.
  rooms_.push_back({id, {shortname, name}});
}

void FakeWuBook::AddPricingPlan(long long id, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // As with rooms, an empty plan list accepts any plan id and a filled one refuses the others with
  // -6.
  pricingPlans_.emplace_back(id, name);
}

void FakeWuBook::AddRestrictionPlan(long long id, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  restrictionPlans_.emplace_back(id, name);
}

void FakeWuBook::AddChannel(const std::string& channelId, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  channels_.emplace_back(channelId, name);
}

void FakeWuBook::AddOta(const std::string& ctype, bool running, long long otaId) {
  XmlRpcValue ota = XmlRpcValue::Struct();
  // `running` is sent as the integer 1 or 0, not as an XML-RPC boolean.
  ota.Set("id", XmlRpcValue::Int(otaId))
      .Set("ctype", XmlRpcValue::String(ctype))
      .Set("running", XmlRpcValue::Int(running));
  std::lock_guard<std::mutex> lock(mutex_);
  otas_.push_back(std::move(ota));
}

void FakeWuBook::SetAvailability(long long roomId, const std::string& day, int units) {
  // A badly written day throws, so a mistake in the test's own setup shows at once. "10/01/2030"
  // is stored under 2030-01-10, the key that update_avail writes and fetch_rooms_values reads.
  auto d = Day(day);
  if (!d) throw std::invalid_argument("not a day written dd/mm/yyyy: " + day);
  std::lock_guard<std::mutex> lock(mutex_);
  availability_[{roomId, Iso(*d)}] = units;
}

std::optional<int> FakeWuBook::Availability(long long roomId, const std::string& day) const {
  // A day that cannot be read and a day with no units stored both give nullopt. This tells "not
  // set" from 0, which fetch_rooms_values does not.
  auto d = Day(day);
  if (!d) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = availability_.find({roomId, Iso(*d)});
  if (it == availability_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeWuBook::PlanName(long long planId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Holds only names sent by update_plan_name; a name given to AddPricingPlan is not found here.
  auto it = planNames_.find(planId);
  if (it == planNames_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeWuBook::PlanPrice(long long planId, long long roomId, const std::string& day) const {
  auto d = Day(day);
  if (!d) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  // The price comes back as the text the client sent, so "80.5" is not turned into "80.50".
  auto it = planPrices_.find(Key(planId, roomId, Iso(*d)));
  if (it == planPrices_.end()) return std::nullopt;
  return it->second;
}

std::optional<XmlRpcValue> FakeWuBook::Restriction(long long restrictionPlanId, long long roomId,
                                                   const std::string& day) const {
  auto d = Day(day);
  if (!d) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = restrictions_.find(Key(restrictionPlanId, roomId, Iso(*d)));
  if (it == restrictions_.end()) return std::nullopt;
  return it->second;
}

void FakeWuBook::AddBooking(XmlRpcValue booking) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The booking is returned by each fetch_new_bookings until mark_bookings names its
  // reservation_code.
  bookings_.push_back(std::move(booking));
}

size_t FakeWuBook::UnmarkedBookings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bookings_.size();
}

void FakeWuBook::SetCard(long long bookingCode, XmlRpcValue card) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second card for the same booking replaces the first.
  cards_[bookingCode] = std::move(card);
}

void FakeWuBook::FailNext(const std::string& method, WuBookFault fault, const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The fault waits here until Handle looks for one for the method called. Apart from Slow, the
  // faults answer in place of Process, so the failed call changes no table.
  faults_.push_back({method, fault, message});
}

std::vector<WuBookRequest> FakeWuBook::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

FakeHttpResponse FakeWuBook::Handle(const FakeHttpRequest& request) {
  FakeHttpResponse resp;
  resp.headers = {{"Content-Type", "text/xml"}};
  // Held until the reply is built, so requests are handled one at a time and Process can use the
  // tables without locking. Locking again inside Process would block on the same mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  WuBookRequest record;
  record.http = request;
  const bool readable = ParseCall(request.body, record.method, record.params);
  if (!readable) {
    record.method.clear();
    record.params.clear();
  }
  // Recorded before any check, so Requests() also shows calls that were refused, sent to another
  // path or unreadable; the last have an empty method and no parameters.
  requests_.push_back(record);
  // Comes before the fault lookup, so a request to another path or with another verb leaves the
  // queued faults alone.
  if (request.method != "POST" || request.target != kPath) return FakeNotFound();

  std::optional<PendingFault> fault = TakeFault(faults_, record.method);
  if (fault) {
    switch (fault->fault) {
      case WuBookFault::HttpError:
        resp.status = 500;
        resp.reason = "Internal Server Error";
        resp.headers = {{"Content-Type", "text/plain"}};
        resp.body = fault->message;
        return resp;
      // An application error in the usual [code, text] form: the HTTP exchange and the XML are
      // both in order, and only the -1 tells of the failure.
      case WuBookFault::ErrorCode: {
        XmlRpcValue reply = XmlRpcValue::Array();
        reply.Add(XmlRpcValue::Int(-1)).Add(XmlRpcValue::String(fault->message));
        resp.body = MethodResponse(reply);
        return resp;
      }
      case WuBookFault::XmlRpcFault: resp.body = FaultResponse(-32602, fault->message); return resp;
      case WuBookFault::EmptyResponse: resp.body = std::string(kDocumentStart) + "<methodResponse/>"; return resp;
      // Sends the XML content type with no body at all, unlike EmptyResponse, which is well-formed
      // XML without a result.
      case WuBookFault::EmptyBody: return resp;
      case WuBookFault::Malformed:
        // The document stops inside an open array, so an XML parser must reject it.
        resp.body = std::string(kDocumentStart) + "<methodResponse><params><param><value><array><data>";
        return resp;
      // Slow goes on to normal processing: the call takes effect and its reply is the real one,
      // with only the delivery changed further down.
      case WuBookFault::Slow: break;
    }
  }

  if (!readable) {
    resp.body = FaultResponse(-32700, "Malformed request");
    return resp;
  }
  // Three reply shapes follow: a fault for an unknown method, the bare result, or the [code,
  // result] array used by the rest.
  Answer answer = Process(record.method, record.params);
  if (answer.fault) {
    resp.body = FaultResponse(-32601, answer.result.text);
  } else if (answer.bare) {
    resp.body = MethodResponse(answer.result);
  } else {
    XmlRpcValue reply = XmlRpcValue::Array();
    reply.Add(XmlRpcValue::Int(answer.code)).Add(std::move(answer.result));
    resp.body = MethodResponse(reply);
  }
  // Applied last, when the body to be slowed down is complete.
  if (fault && fault->fault == WuBookFault::Slow) {
    TrickleOverTenSeconds(resp);
  }
  return resp;
}

// Must be called with mutex_ held. The checks run in a fixed order, so the first that fails
// decides the code: a wrong token gives -100 even if the property or the method is wrong too.
FakeWuBook::Answer FakeWuBook::Process(const std::string& method, const std::vector<XmlRpcValue>& params) {
  auto error = [](int code, const std::string& message) {
    Answer a;
    a.code = code;
    a.result = XmlRpcValue::String(message);
    return a;
  };
  auto ok = [](XmlRpcValue result) {
    Answer a;
    a.result = std::move(result);
    return a;
  };
  // A missing parameter reads as empty text, so a call with too few of them meets the ordinary
  // checks instead of reading past the end.
  auto text = [&](size_t i) { return i < params.size() ? params[i].text : std::string(); };
  auto number = [&](size_t i) { return ParseWholeNumber(text(i)); };
  // An empty list means the test did not register rooms, and then any id passes.
  auto knownRoom = [&](long long id) {
    return rooms_.empty() || std::any_of(rooms_.begin(), rooms_.end(), [&](const auto& r) { return r.first == id; });
  };
  auto knownPlan = [](const std::vector<std::pair<long long, std::string>>& plans, long long id) {
    return plans.empty() || std::any_of(plans.begin(), plans.end(), [&](const auto& p) { return p.first == id; });
  };

  // Handled ahead of the token check, since the caller has no token yet; its first three
  // parameters are the credentials.
  if (method == "acquire_token") {
    if (text(0) != account_.user || text(1) != account_.password || text(2) != account_.providerKey)
      return error(-1, "Invalid credentials");
    return ok(XmlRpcValue::String(account_.token));
  }
  if (text(0) != account_.token) return error(-100, "Invalid token");
  // Nothing is invalidated: the same token is still accepted afterwards.
  if (method == "release_token") return ok(XmlRpcValue::String(""));
  // Placed before the property check because this call needs only the token. Channels are keyed by
  // id in the struct, so of two added with the same id the last one is sent, in the first one's
  // position.
  if (method == "get_channels_info") {
    Answer a;
    a.bare = true;
    a.result = XmlRpcValue::Struct();
    for (const auto& [id, name] : channels_) {
      XmlRpcValue info = XmlRpcValue::Struct();
      info.Set("tag", XmlRpcValue::String(id))
          .Set("logo", XmlRpcValue::String(""))
          .Set("url", XmlRpcValue::String(""))
          .Set("name", XmlRpcValue::String(name));
      a.result.Set(id, std::move(info));
    }
    return a;
  }
  // From here on each method carries the property code as its second parameter, so its own
  // arguments start at index 2.
  if (text(1) != account_.lcode) return error(-101, "Unknown property " + text(1));

  if (method == "fetch_rooms") {
    XmlRpcValue list = XmlRpcValue::Array();
    for (const auto& [id, names] : rooms_) {
      XmlRpcValue room = XmlRpcValue::Struct();
      // AddRoom stores the short name first and the full name second.
      room.Set("id", XmlRpcValue::Int(id))
          .Set("name", XmlRpcValue::String(names.second))
          .Set("shortname", XmlRpcValue::String(names.first));
      list.Add(std::move(room));
    }
    return ok(std::move(list));
  }
  if (method == "get_pricing_plans" || method == "rplan_rplans") {
    XmlRpcValue list = XmlRpcValue::Array();
    for (const auto& [id, name] : method == "rplan_rplans" ? restrictionPlans_ : pricingPlans_) {
      XmlRpcValue plan = XmlRpcValue::Struct();
      plan.Set("id", XmlRpcValue::Int(id)).Set("name", XmlRpcValue::String(name));
      list.Add(std::move(plan));
    }
    return ok(std::move(list));
  }
  if (method == "get_otas") {
    XmlRpcValue list = XmlRpcValue::Array();
    list.items = otas_;
    return ok(std::move(list));
  }
  if (method == "fetch_new_bookings") {
    XmlRpcValue list = XmlRpcValue::Array();
    // Fetching removes nothing, so a client that does not mark its bookings gets them again.
    list.items = bookings_;
    return ok(std::move(list));
  }
  if (method == "mark_bookings") {
    if (params.size() < 3 || params[2].kind != XmlRpcValue::Kind::Array) return error(-2, "Booking codes missing");
    for (const auto& code : params[2].items)
      std::erase_if(bookings_, [&](const XmlRpcValue& b) {
        const XmlRpcValue* c = b.Member("reservation_code");
        // Codes are compared as parsed numbers, so one sent as a string matches as well as one
        // sent as an int. A code with no booking is passed over and the call still succeeds.
        return c && ParseWholeNumber(c->text) == ParseWholeNumber(code.text);
      });
    return ok(XmlRpcValue::String(""));
  }
  if (method == "fetch_ccard") {
    auto code = number(2);
    if (!code) return error(-2, "Invalid booking code " + text(2));
    // The password is checked before the card is looked up, so a wrong one gives -3 whether or not
    // there is a card.
    if (text(3) != account_.cardPassword) return error(-3, "Wrong card data password");
    auto it = cards_.find(*code);
    if (it == cards_.end()) return error(-4, "No card data for booking " + text(2));
    return ok(it->second);
  }
  if (method == "fetch_rooms_values") {
    auto from = Day(text(2)), to = Day(text(3));
    // The span limit bounds the size of the reply. Both ends count, so a difference of 1000 days
    // still passes and gives 1001 entries per room.
    if (!from || !to || *to < *from || *to - *from > std::chrono::days(1000)) return error(-2, "Invalid dates");
    std::vector<long long> roomIds;
    // With a fifth parameter only the rooms in it are answered, leaving out ids that are not
    // numbers; an empty list therefore gives an empty struct, not all the rooms.
    if (params.size() > 4) {
      for (const auto& item : params[4].items)
        if (auto id = ParseWholeNumber(item.text)) roomIds.push_back(*id);
    } else {
      for (const auto& r : rooms_) roomIds.push_back(r.first);
      // Adds rooms that were never registered but have units stored. The map has an entry per room
      // and day, so the search keeps a room with several days from being listed again.
      for (const auto& entry : availability_)
        if (std::find(roomIds.begin(), roomIds.end(), entry.first.first) == roomIds.end())
          roomIds.push_back(entry.first.first);
    }
    XmlRpcValue values = XmlRpcValue::Struct();
    for (long long id : roomIds) {
      XmlRpcValue days = XmlRpcValue::Array();
      // The last day is included: 10/01/2030 to 12/01/2030 gives three entries. The client has to
      // work out each date from its position, as the entries carry none.
      for (auto d = *from; d <= *to; d += std::chrono::days(1)) {
        auto it = availability_.find({id, Iso(d)});
        XmlRpcValue day = XmlRpcValue::Struct();
        // A day with nothing stored is reported as 0 units.
        day.Set("avail", XmlRpcValue::Int(it == availability_.end() ? 0 : it->second));
        days.Add(std::move(day));
      }
      values.Set(std::to_string(id), std::move(days));
    }
    return ok(std::move(values));
  }

  // The updates check every value before they apply any: a refused call changes nothing.
  if (method == "update_avail") {
    auto from = Day(text(2));
    if (!from || params.size() < 4 || params[3].kind != XmlRpcValue::Kind::Array)
      return error(-2, "Invalid parameters");
    // The changes wait here until the whole request has passed. Writing straight to availability_
    // would leave the earlier rooms changed when a later one is refused.
    std::vector<std::pair<std::pair<long long, std::string>, int>> writes;
    for (const auto& room : params[3].items) {
      const XmlRpcValue* id = room.Member("id");
      const XmlRpcValue* days = room.Member("days");
      auto roomId = id ? ParseWholeNumber(id->text) : std::nullopt;
      if (!roomId || !days) return error(-2, "Invalid room in update_avail");
      if (!knownRoom(*roomId)) return error(-5, "Unknown room " + id->text);
      // Each room starts again at the first day.
      auto d = *from;
      for (const auto& day : days->items) {
        if (const XmlRpcValue* avail = day.Member("avail")) {
          auto units = ParseWholeNumber(avail->text);
          if (!units || *units < 0) return error(-2, "Invalid units for room " + id->text);
          writes.push_back({{*roomId, Iso(d)}, int(*units)});
        }
        // Advances even when the entry has no avail member, which leaves that day as it was. From
        // 10/01/2030, the entries avail 3, empty, avail 1 write the 10th and the 12th and skip the
        // 11th.
        d += std::chrono::days(1);
      }
    }
    // Applied in request order, so if a room and day appear twice the later value stays.
    for (const auto& [key, units] : writes) availability_[key] = units;
    return ok(XmlRpcValue::String(""));
  }
  if (method == "update_plan_name") {
    auto plan = number(2);
    if (!plan || !knownPlan(pricingPlans_, *plan)) return error(-6, "Unknown pricing plan " + text(2));
    // Kept apart from pricingPlans_, so get_pricing_plans goes on giving the name the test
    // registered.
    planNames_[*plan] = text(3);
    return ok(XmlRpcValue::String(""));
  }
  if (method == "update_plan_prices" || method == "rplan_update_rplan_values") {
    // Both methods take a plan, a first day and a struct from room id to a list of days; they
    // differ in the plan list checked, the form of each day and the map written.
    const bool prices = method == "update_plan_prices";
    auto plan = number(2);
    auto from = Day(text(3));
    if (!plan || !knownPlan(prices ? pricingPlans_ : restrictionPlans_, *plan))
      return error(-6, std::string(prices ? "Unknown pricing plan " : "Unknown restriction plan ") + text(2));
    if (!from || params.size() < 5 || params[4].kind != XmlRpcValue::Kind::Struct)
      return error(-2, "Invalid parameters");
    std::vector<std::pair<std::string, XmlRpcValue>> writes;
    for (const auto& [name, days] : params[4].members) {
      auto roomId = ParseWholeNumber(name);
      if (!roomId || !knownRoom(*roomId)) return error(-5, "Unknown room " + name);
      auto d = *from;
      for (const auto& day : days.items) {
        // A price must be a plain decimal and a restriction must be a struct. One bad entry
        // refuses the call before anything is stored.
        if (prices ? !IsPlainDecimal(day.text) : day.kind != XmlRpcValue::Kind::Struct)
          return error(-2, "Invalid value for room " + name);
        // Each entry stands for one day and none can be left out. For plan 7 and room 12 from
        // 10/01/2030, the prices 80 and 90 go to the 10th and the 11th.
        writes.emplace_back(Key(*plan, *roomId, Iso(d)), day);
        d += std::chrono::days(1);
      }
    }
    for (auto& [key, value] : writes) {
      // A restriction replaces the day's earlier struct whole: members missing from the new one
      // are not carried over.
      if (prices) planPrices_[key] = value.text;
      else restrictions_[key] = std::move(value);
    }
    return ok(XmlRpcValue::String(""));
  }
  // Reached only with a valid token and property code. Handle turns it into an XML-RPC fault, not
  // an error code in a normal reply.
  Answer unknown;
  unknown.fault = true;
  unknown.result = XmlRpcValue::String("Method not found: " + method);
  return unknown;
}

}  // namespace testing_support
