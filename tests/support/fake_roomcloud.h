#pragma once
// A fake RoomCloud XML service on 127.0.0.1 for tests of the channel manager.
//
// It answers POST requests to "/be/search/xml.jsp" (HTTPS by default, with a
// certificate a client trusts through CaFile()) like the real service does
// for one hotel account: the room, rate and portal lists, availability per
// room and day (a "view" sees what earlier "modify" requests wrote), rate
// prices, and bookings a test scripts beforehand, each delivered by one
// "reservations" request. Errors, faults and empty replies come on demand,
// and every request is kept, body included, for checks of what a client sent.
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

// An element of a scripted reply: attributes in the order they were set,
// children in document order. Written with its values XML-escaped.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;

  explicit XmlElement(std::string elementName) : name(std::move(elementName)) {}
  // Replaces the value of an attribute of that name, or appends the attribute.
  XmlElement& Set(const std::string& attribute, const std::string& value);
  // The attribute's value; empty when absent.
  std::string Get(const std::string& attribute) const;
  // Appends a child; returns *this so that calls chain.
  XmlElement& Add(XmlElement child);
  std::string Write() const;
};

// Elements of the reservations reply with every attribute the service sends,
// set to plain values (an adult guest, one night, prices with a decimal
// point). Tests Set() what they look at and Add() the children they need.
XmlElement RoomCloudReservation(const std::string& crsId, const std::string& status);
XmlElement RoomCloudRoom(const std::string& roomId, const std::string& rateId, const std::string& checkin,
                         const std::string& checkout);
XmlElement RoomCloudDayPrice(const std::string& day, const std::string& price);
XmlElement RoomCloudGuest(const std::string& firstName, const std::string& secondName);
XmlElement RoomCloudSupplement(const std::string& description, const std::string& price, const std::string& type);
XmlElement RoomCloudOffer(const std::string& description, const std::string& amountBeforeTax);
XmlElement RoomCloudCard(const std::string& number, const std::string& expireDate);
XmlElement RoomCloudTax(const std::string& description, const std::string& amount);
XmlElement RoomCloudCompany(const std::string& name, const std::string& vat);

// What the next matching request gets instead of its normal reply.
enum class RoomCloudFault {
  HttpError,      // status 500 with a plain-text body
  ErrorElement,   // <Response> holding an <error message="..."> (nested details in modify replies)
  Warnings,       // the normal reply plus a <warnings> list; a modify is still applied
  EmptyBody,      // status 200 with no body at all
  EmptyResponse,  // a <Response> element with no children
  Malformed,      // a body that is not well-formed XML
  NoResponse,     // a well-formed document whose top element is not Response
  Slow,           // the normal reply, trickled over about 10 seconds
};

struct RoomCloudRequest {
  std::string operation;  // the element inside <Request> ("getRooms", "view", ...); empty when unreadable
  FakeHttpRequest http;   // method, target, headers and body as received
};

struct RoomCloudRatePrice {
  std::string currency, price;  // as sent
  int minimumStay = 0, maximumStay = 0;
  bool closed = false, coa = false, cod = false;
};

// The account requests must name: the hotel id (envelope userName and every
// operation's hotelId), the password and, when not empty, the API key.
struct RoomCloudAccount {
  std::string hotelId = "4321";
  std::string password = "clave-rc";
  std::string apiKey;
};

class FakeRoomCloud {
 public:
  static constexpr const char* kPath = "/be/search/xml.jsp";

  explicit FakeRoomCloud(RoomCloudAccount account = RoomCloudAccount(),
                         FakeHttpTransport transport = FakeHttpTransport::Tls);
  ~FakeRoomCloud();
  FakeRoomCloud(const FakeRoomCloud&) = delete;
  FakeRoomCloud& operator=(const FakeRoomCloud&) = delete;

  std::string Url() const;            // the endpoint, path included
  const std::string& CaFile() const;  // to trust as a CA; empty in plain mode

  // The hotel's lists, replied in the order added. Rooms also bound the
  // availability a modify may write, once at least one room is listed.
  void AddRoom(const std::string& id, const std::string& description);
  void AddRate(const std::string& rateId, const std::string& description);
  void AddPortal(const std::string& id, const std::string& description);

  // Availability of a room on a day ("yyyy-mm-dd"), as a modify writes it.
  void SetAvailability(const std::string& roomId, const std::string& day, int quantity);
  // Nothing when neither a test nor a modify has set it (a view sends 0 then).
  std::optional<int> Availability(const std::string& roomId, const std::string& day) const;
  // The last price and restrictions a modify sent for a rate, room and day.
  std::optional<RoomCloudRatePrice> RatePrice(const std::string& rateId, const std::string& roomId,
                                              const std::string& day) const;

  // Queues a booking (a "reservation" element) for the next reservations
  // request, which delivers every queued booking and empties the queue.
  void AddReservation(XmlElement reservation);
  size_t PendingReservations() const;
  // While set, a reservations request delivers the queued bookings and keeps
  // them queued: every request gets the same reply.
  void RepeatReservations(bool repeat);

  // The next request of that operation (any operation when empty) gets the
  // fault instead of its normal reply; faults are used once, in the order given.
  void FailNext(const std::string& operation, RoomCloudFault fault,
                const std::string& message = "Servicio no disponible");

  // Every request received, in order.
  std::vector<RoomCloudRequest> Requests() const;

 private:
  struct PendingFault {
    std::string call;  // empty: any
    RoomCloudFault fault;
    std::string message;
  };
  FakeHttpResponse Handle(const FakeHttpRequest& request);
  // The children of the normal reply's <Response>; called with mutex_ held.
  std::vector<XmlElement> Process(const std::string& body);

  const RoomCloudAccount account_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> rooms_, rates_, portals_;
  std::map<std::pair<std::string, std::string>, int> availability_;  // (room, day)
  std::map<std::string, RoomCloudRatePrice> ratePrices_;             // rate \n room \n day
  std::vector<XmlElement> reservations_;
  bool repeatReservations_ = false;
  std::vector<PendingFault> faults_;
  std::vector<RoomCloudRequest> requests_;
  std::unique_ptr<FakeHttpServer> server_;  // last: stopped first
};

}  // namespace testing_support
