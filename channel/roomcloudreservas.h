#pragma once
// Typed reading of RoomCloud's reservations reply: the tree of reservations
// with their rooms, day prices, child ages, supplements, offers, guests, taxes,
// card data and company data, every value an attribute.
//
//   TRoomCloudRespuesta doc = TRoomCloudRespuesta::Cargar(replyText);  // EConvertError when not XML
//   for (const TRoomCloudReserva& r : doc.Reservas())
//     for (const TRoomCloudHabitacion& h : r.Habitaciones()) ... h.Price() ...
//
// Reading never fails: a missing attribute or element gives the empty text,
// 0, 0.0 or false, and so does a number or boolean that cannot be read. Decimals
// are read with "." as separator whatever the process locale, so the reply
// text is taken exactly as received (e-mail addresses and names keep their
// full stops). Dates stay text; LeerFechaRoomCloud and LeerFechaHoraRoomCloud
// turn them into dates and report a text that is not one.
//
// Every object shares the loaded document, so an element taken from the
// document stays valid after the document object is gone. The objects are
// read-only; one document may be read by one thread at a time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"

namespace pugi {
struct xml_node_struct;
}
namespace roomcloud_detail {
struct Documento;
}

// What every element class shares: the document and its element (none when
// the element is missing, in which case every attribute reads as its default).
class TRoomCloudNodo {
 public:
  bool Existe() const { return node_ != nullptr; }

 protected:
  TRoomCloudNodo() = default;
  TRoomCloudNodo(std::shared_ptr<const roomcloud_detail::Documento> doc, pugi::xml_node_struct* node)
      : doc_(std::move(doc)), node_(node) {}

  std::string Texto(const char* attribute) const;
  int Entero(const char* attribute) const;
  double Decimal(const char* attribute) const;
  bool Logico(const char* attribute) const;
  // Child elements of that name, in document order; other children are not counted.
  template <class T>
  std::vector<T> Hijos(const char* element) const;
  // The first child element of that name (a missing one reads as defaults).
  template <class T>
  T Hijo(const char* element) const;

 private:
  pugi::xml_node_struct* PrimerHijo(const char* element) const;
  pugi::xml_node_struct* Siguiente(pugi::xml_node_struct* node, const char* element) const;

  std::shared_ptr<const roomcloud_detail::Documento> doc_;
  pugi::xml_node_struct* node_ = nullptr;
};

class TRoomCloudPrecioDia : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string RoomId() const { return Texto("roomId"); }
  std::string Day() const { return Texto("day"); }
  double Price() const { return Decimal("price"); }
  double ChildrenPrice() const { return Decimal("childrenPrice"); }
  double ExtraAdultsPrice() const { return Decimal("extraAdultsPrice"); }
  std::string RoomDescription() const { return Texto("roomDescription"); }
  std::string PortalRoomDescription() const { return Texto("portalRoomDescription"); }
  std::string RateId() const { return Texto("rateId"); }
  std::string RateDescription() const { return Texto("rateDescription"); }
  std::string PortalRateDescription() const { return Texto("portalRateDescription"); }
};

class TRoomCloudEdadNino : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  int Age() const { return Entero("age"); }
};

class TRoomCloudSuplemento : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string RoomId() const { return Texto("roomId"); }
  std::string Description() const { return Texto("description"); }
  int RoomsQuantity() const { return Entero("roomsQuantity"); }
  double Price() const { return Decimal("price"); }
  int Number() const { return Entero("number"); }
  int Type() const { return Entero("type"); }
  int Persons() const { return Entero("persons"); }
  std::string SupplementId() const { return Texto("supplementId"); }
  std::string RoomDescription() const { return Texto("roomDescription"); }
  std::string PortalRoomDescription() const { return Texto("portalRoomDescription"); }
  std::string RateId() const { return Texto("rateId"); }
  std::string RateDescription() const { return Texto("rateDescription"); }
  std::string PortalRateDescription() const { return Texto("portalRateDescription"); }
};

class TRoomCloudOferta : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string OfferId() const { return Texto("offerId"); }
  std::string Description() const { return Texto("description"); }
  std::string Type() const { return Texto("type"); }
  double AmountBeforeTax() const { return Decimal("amount_before_tax"); }
  double AmountAfterTax() const { return Decimal("amount_after_tax"); }
};

class TRoomCloudHuesped : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string RoomId() const { return Texto("roomId"); }
  std::string FirstName() const { return Texto("firstName"); }
  std::string SecondName() const { return Texto("secondName"); }
  std::string Address() const { return Texto("address"); }
  std::string City() const { return Texto("city"); }
  std::string Zipcode() const { return Texto("zipcode"); }
  std::string Telephone() const { return Texto("telephone"); }
  std::string Email() const { return Texto("email"); }
  std::string Country() const { return Texto("country"); }
};

class TRoomCloudHabitacion : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string Id() const { return Texto("id"); }
  std::string Description() const { return Texto("description"); }
  std::string PortalRoomDescription() const { return Texto("portalRoomDescription"); }
  std::string Checkin() const { return Texto("checkin"); }
  std::string Checkout() const { return Texto("checkout"); }
  std::string RateId() const { return Texto("rateId"); }
  std::string RateDescription() const { return Texto("rateDescription"); }
  std::string PortalRateDescription() const { return Texto("portalRateDescription"); }
  int Quantity() const { return Entero("quantity"); }
  std::string Currency() const { return Texto("currency"); }
  double Price() const { return Decimal("price"); }
  double TotalPrice() const { return Decimal("totalPrice"); }
  int Adults() const { return Entero("adults"); }
  int Children() const { return Entero("children"); }
  double ChildrenPrice() const { return Decimal("childrenPrice"); }
  int ExtraAdults() const { return Entero("extraAdults"); }
  double ExtraAdultsPrice() const { return Decimal("extraAdultsPrice"); }
  double Commission() const { return Decimal("commission"); }
  std::string CancellationPolicy() const { return Texto("cancellation_policy"); }
  std::string Status() const { return Texto("status"); }

  std::vector<TRoomCloudPrecioDia> PreciosDia() const;
  std::vector<TRoomCloudEdadNino> EdadesNinos() const;
  std::vector<TRoomCloudSuplemento> Suplementos() const;
  std::vector<TRoomCloudOferta> Ofertas() const;
  std::vector<TRoomCloudHuesped> Huespedes() const;
};

class TRoomCloudTarjeta : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string CcNumber() const { return Texto("ccNumber"); }
  std::string CcExpireDate() const { return Texto("ccExpireDate"); }
  std::string CcHolder() const { return Texto("ccHolder"); }
  std::string CcCode() const { return Texto("ccCode"); }
  double VccCurrentBalance() const { return Decimal("vccCurrentBalance"); }
  std::string VccActivationDate() const { return Texto("vccActivationDate"); }
  std::string VccExpirationDate() const { return Texto("vccExpirationDate"); }
  bool CcInvalid() const { return Logico("ccInvalid"); }
  std::string CcInvalidDlm() const { return Texto("ccInvalidDlm"); }
};

class TRoomCloudImpuesto : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string Description() const { return Texto("description"); }
  double Amount() const { return Decimal("amount"); }
};

class TRoomCloudEmpresa : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string CompanyId() const { return Texto("CompanyId"); }
  std::string CompanyVat() const { return Texto("CompanyVat"); }
  std::string CompanyName() const { return Texto("CompanyName"); }
  std::string CompanyAddress() const { return Texto("CompanyAddress"); }
  std::string CompanyCountry() const { return Texto("CompanyCountry"); }
  std::string CompanyCity() const { return Texto("CompanyCity"); }
  std::string CompanyTelephone() const { return Texto("CompanyTelephone"); }
  std::string CompanyEmail() const { return Texto("CompanyEmail"); }
  std::string CompanyPostalcode() const { return Texto("CompanyPostalcode"); }
};

class TRoomCloudReserva : public TRoomCloudNodo {
 public:
  using TRoomCloudNodo::TRoomCloudNodo;
  std::string CrsId() const { return Texto("crsId"); }
  std::string HotelId() const { return Texto("hotelId"); }
  std::string Id() const { return Texto("id"); }
  std::string PortalId() const { return Texto("portalId"); }
  std::string Checkin() const { return Texto("checkin"); }
  std::string Checkout() const { return Texto("checkout"); }
  std::string FirstName() const { return Texto("firstName"); }
  std::string LastName() const { return Texto("lastName"); }
  int Rooms() const { return Entero("rooms"); }
  int Adults() const { return Entero("adults"); }
  int Children() const { return Entero("children"); }
  int Persons() const { return Entero("persons"); }
  std::string City() const { return Texto("city"); }
  std::string Country() const { return Texto("country"); }
  std::string Email() const { return Texto("email"); }
  std::string Telephone() const { return Texto("telephone"); }
  std::string Address() const { return Texto("address"); }
  // The booking's postal code is spelled "zipCode" (a guest's is "zipcode").
  std::string ZipCode() const { return Texto("zipCode"); }
  int Shop() const { return Entero("shop"); }
  double Price() const { return Decimal("price"); }
  double Prepaid() const { return Decimal("prepaid"); }
  double Commission() const { return Decimal("commission"); }
  double OtaLeftToPay() const { return Decimal("ota_left_to_pay"); }
  std::string GuestLeftToPay() const { return Texto("guest_left_to_pay"); }
  std::string Status() const { return Texto("status"); }
  std::string Cancancel() const { return Texto("cancancel"); }
  std::string Currencycode() const { return Texto("currencycode"); }
  std::string PaymentType() const { return Texto("paymentType"); }
  std::string Notes() const { return Texto("notes"); }
  std::string Offer() const { return Texto("offer"); }
  std::string CreationDate() const { return Texto("creation_date"); }
  std::string Dlm() const { return Texto("dlm"); }
  std::string CancellationDate() const { return Texto("cancellation_date"); }
  std::string SourceOfBusiness() const { return Texto("source_of_business"); }

  std::vector<TRoomCloudHabitacion> Habitaciones() const;
  TRoomCloudTarjeta Tarjeta() const;  // the ccData child
  std::vector<TRoomCloudImpuesto> Impuestos() const;
  TRoomCloudEmpresa Empresa() const;  // the Company child
};

class TRoomCloudRespuesta : public TRoomCloudNodo {
 public:
  // Loads a reply; EConvertError naming the parse error and its offset when
  // the text is not well-formed XML or holds no element. The element Response is the document's
  // root; a document with another root has no Response (Existe() is false)
  // and no reservations.
  static TRoomCloudRespuesta Cargar(std::string_view text);

  // The reservation elements below Response, in document order; other
  // children of Response are passed over.
  std::vector<TRoomCloudReserva> Reservas() const;

 private:
  using TRoomCloudNodo::TRoomCloudNodo;
};

// A date of the form yyyy-mm-dd (check-in, check-out, day). A text that is
// empty after trimming blanks gives the zero date and true; a text that is not
// such a date, or not a valid day, gives false and leaves `out` unchanged.
bool LeerFechaRoomCloud(std::string_view text, TDateTime& out);
// A date and time of the form yyyy-mm-dd hh:nn:ss (creation date), with the
// same rules.
bool LeerFechaHoraRoomCloud(std::string_view text, TDateTime& out);
