#pragma once
// A fake WuBook XML-RPC service on 127.0.0.1 for tests of the channel manager.
//
// It answers POST requests to "/xrws" (HTTPS by default, with a certificate a
// client trusts through CaFile()) like the real service does for one
// property: session tokens (acquire_token, release_token), rooms, pricing
// and restriction plans, channels and their OTAs, availability per room and
// day (fetch_rooms_values sees what update_avail wrote), plan names, prices
// and restrictions, bookings a test queues (every fetch_new_bookings returns
// those not yet marked; mark_bookings takes them off the queue) and their
// card data. Errors, faults and empty replies come on
// demand, and every request is kept, body included.
//
// Requests are read leniently, as the client writes them: a bare <array> in a
// <param>, several structs in one <value>, a <value> without a type element.
// Replies are plain XML-RPC method responses whose one parameter is the array
// [return code, result]; get_channels_info answers with the bare struct.
//
// The server runs on a thread of its own and serves one connection at a time;
// every member may be called from any thread. The destructor stops the server
// and joins its thread.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_http_server.h"

namespace testing_support {

// An XML-RPC value, as a test scripts it or as a request carried it.
struct XmlRpcValue {
  enum class Kind { String, Int, Double, Boolean, Struct, Array };
  Kind kind = Kind::String;
  std::string text;                                          // scalars, as written
  std::vector<std::pair<std::string, XmlRpcValue>> members;  // Struct, in order
  std::vector<XmlRpcValue> items;                            // Array, in order

  static XmlRpcValue String(std::string text);
  static XmlRpcValue Int(long long value);
  static XmlRpcValue Double(std::string text);  // "110.00": written as given
  static XmlRpcValue Struct();
  static XmlRpcValue Array();
  // Replaces the member of that name, or appends it; returns *this.
  XmlRpcValue& Set(const std::string& member, XmlRpcValue value);
  XmlRpcValue& Add(XmlRpcValue item);
  const XmlRpcValue* Member(const std::string& name) const;  // nullptr when absent
  // "<value><type>...</type></value>", texts escaped.
  std::string Write() const;
};

// A booking of fetch_new_bookings with the members the service sends, set to
// plain values (one adult pair, prices with VAT, no card data). Tests Set()
// what they look at; booked rooms go in "booked_rooms" and their ids, comma
// separated, in "rooms".
XmlRpcValue WuBookBooking(long long code, int status);
// A booked room with its nights (WuBookRoomDay items).
XmlRpcValue WuBookBookedRoom(long long roomId, std::vector<XmlRpcValue> days);
XmlRpcValue WuBookRoomDay(const std::string& day, const std::string& price, long long rateId);  // day "dd/mm/yyyy"
XmlRpcValue WuBookCard(int type, const std::string& number, const std::string& cvv, const std::string& owner,
                       const std::string& expiring);

// What the next matching request gets instead of its normal reply.
enum class WuBookFault {
  HttpError,      // status 500 with a plain-text body
  ErrorCode,      // return code -1 with the message as result
  XmlRpcFault,    // an XML-RPC <fault> (the call refused outright)
  EmptyResponse,  // <methodResponse/>: a root without children
  EmptyBody,      // status 200 with no body at all
  Malformed,      // a body that is not well-formed XML
  Slow,           // the normal reply, trickled over about 10 seconds
};

struct WuBookRequest {
  std::string method;               // methodName; empty when unreadable
  std::vector<XmlRpcValue> params;  // as read
  FakeHttpRequest http;             // method, target, headers and body as received
};

// The property requests must name: the access token (first parameter of
// every call), the property code (lcode, second parameter where a call has
// one) and the password of the card data. acquire_token hands out the token
// for the user, password and provider key; release_token takes it back.
struct WuBookAccount {
  std::string token = "tst-0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";
  std::string lcode = "1234567";
  std::string cardPassword = "clave-tarjetas";
  std::string user = "hotel-prueba";
  std::string password = "clave-del-hotel";
  std::string providerKey = "prov-5a6b7c8d";
};

class FakeWuBook {
 public:
  static constexpr const char* kPath = "/xrws";

  explicit FakeWuBook(WuBookAccount account = WuBookAccount(), FakeHttpTransport transport = FakeHttpTransport::Tls);
  ~FakeWuBook();
  FakeWuBook(const FakeWuBook&) = delete;
  FakeWuBook& operator=(const FakeWuBook&) = delete;

  std::string Url() const;            // the endpoint, path included
  const std::string& CaFile() const;  // to trust as a CA; empty in plain mode

  // The property's lists, replied in the order added. Rooms and plans also
  // bound what updates may name, once at least one is listed.
  void AddRoom(long long id, const std::string& shortname, const std::string& name);
  void AddPricingPlan(long long id, const std::string& name);
  void AddRestrictionPlan(long long id, const std::string& name);
  // A channel of get_channels_info (its description struct carries the name
  // as its fourth member) and an OTA of get_otas.
  void AddChannel(const std::string& channelId, const std::string& name);
  void AddOta(const std::string& ctype, bool running, long long otaId);

  // Availability of a room on a day ("dd/mm/yyyy").
  void SetAvailability(long long roomId, const std::string& day, int units);
  // Nothing when neither a test nor an update_avail has set it (sent as 0).
  std::optional<int> Availability(long long roomId, const std::string& day) const;
  // What update_plan_name, update_plan_prices and rplan_update_rplan_values
  // last wrote; a restriction is the struct of that day as sent.
  std::optional<std::string> PlanName(long long planId) const;
  std::optional<std::string> PlanPrice(long long planId, long long roomId, const std::string& day) const;
  std::optional<XmlRpcValue> Restriction(long long restrictionPlanId, long long roomId, const std::string& day) const;

  // Queues a booking: fetch_new_bookings returns it until mark_bookings names
  // its reservation_code.
  void AddBooking(XmlRpcValue booking);
  size_t UnmarkedBookings() const;
  // The struct fetch_ccard returns for a booking code.
  void SetCard(long long bookingCode, XmlRpcValue card);

  // The next request of that method (any method when empty) gets the fault
  // instead of its normal reply; faults are used once, in the order given.
  void FailNext(const std::string& method, WuBookFault fault, const std::string& message = "Servicio no disponible");

  // Every request received, in order.
  std::vector<WuBookRequest> Requests() const;

 private:
  struct PendingFault {
    std::string call;  // empty: any
    WuBookFault fault;
    std::string message;
  };
  struct Answer;
  FakeHttpResponse Handle(const FakeHttpRequest& request);
  // The normal answer to a call; called with mutex_ held.
  Answer Process(const std::string& method, const std::vector<XmlRpcValue>& params);

  const WuBookAccount account_;
  mutable std::mutex mutex_;
  std::vector<std::pair<long long, std::pair<std::string, std::string>>> rooms_;  // id, (shortname, name)
  std::vector<std::pair<long long, std::string>> pricingPlans_, restrictionPlans_;
  std::vector<std::pair<std::string, std::string>> channels_;
  std::vector<XmlRpcValue> otas_;
  std::map<std::pair<long long, std::string>, int> availability_;  // (room, "yyyy-mm-dd" for order)
  std::map<long long, std::string> planNames_;
  std::map<std::string, std::string> planPrices_;    // plan \n room \n day
  std::map<std::string, XmlRpcValue> restrictions_;  // plan \n room \n day
  std::vector<XmlRpcValue> bookings_;
  std::map<long long, XmlRpcValue> cards_;
  std::vector<PendingFault> faults_;
  std::vector<WuBookRequest> requests_;
  std::unique_ptr<FakeHttpServer> server_;  // last: stopped first
};

}  // namespace testing_support
