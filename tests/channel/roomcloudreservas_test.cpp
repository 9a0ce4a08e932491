// Reading RoomCloud's reservations reply: every attribute under its own
// spelling and type, missing parts read as defaults, numbers and dates that
// cannot be read never stop the reading.
#include "channel/roomcloudreservas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"

namespace {

// The declaration sits right behind the raw string's opening parenthesis because XML allows it
// only at the very start of a document. zipCode and zipcode carry different values, and status and
// commission occur on both the booking and its rooms with different values, so reading the wrong
// spelling or the wrong element changes a result below.
const char* const kFullReply = R"(<?xml version="1.0" encoding="UTF-8"?>
<Response>
  <reservation crsId="RC-900" hotelId="5501" id="77" portalId="12" checkin="2027-03-10" checkout="2027-03-13"
      firstName="Ana" lastName="Pérez &amp; Gil" rooms="2" adults="3" children="1" persons="4" city="Sevilla"
      country="ES" email="ana.perez@mail.example.com" telephone="+34 600 000 000" address="C/ Sol, 3"
      zipCode="41001" zipcode="99999" shop="1" price="1234.56" prepaid="100.5" commission="12.25"
      ota_left_to_pay="50.75" guest_left_to_pay="10.5" status="8" cancancel="true" currencycode="EUR"
      paymentType="CC" notes="Late arrival.&#10;LANGUAGE: es" offer="EARLY" creation_date="2027-01-02 09:08:07"
      dlm="2027-01-03 10:00:00" cancellation_date="" source_of_business="Booking.com">
    <room id="401" description="Doble" portalRoomDescription="Double room" checkin="2027-03-10"
        checkout="2027-03-13" rateId="33" rateDescription="Flexible" portalRateDescription="Flex" quantity="2"
        currency="EUR" price="330.00" totalPrice="660.00" adults="2" children="1" childrenPrice="15.5"
        extraAdults="1" extraAdultsPrice="20.25" commission="9.9" cancellation_policy="free until 48h"
        status="3">
      <dayPrice roomId="401" day="2027-03-10" price="110.10" childrenPrice="5.5" extraAdultsPrice="7.25"
          roomDescription="Doble" portalRoomDescription="Double room" rateId="33" rateDescription="Flexible"
          portalRateDescription="Flex"/>
      <dayPrice roomId="401" day="2027-03-11" price="120"/>
      <childAge age="7"/>
      <supplement roomId="401" description="Cuna" roomsQuantity="1" price="15.5" number="2" type="1" persons="3"
          supplementId="S1" roomDescription="Doble" portalRoomDescription="Double room" rateId="33"
          rateDescription="Flexible" portalRateDescription="Flex"/>
      <offer offerId="O1" description="Early booking" type="percent" amount_before_tax="15.00"
          amount_after_tax="16.50"/>
      <guest roomId="401" firstName="Luis" secondName="Gil" address="C/ Luna 1" city="Cádiz" zipcode="11001"
          telephone="600111222" email="luis.gil@mail.example.org" country="ES"/>
      <guest firstName="Eva"/>
    </room>
    <room id="402" quantity="1" status="5"/>
    <ccData ccNumber="4111111111111111" ccExpireDate="12/2027" ccHolder="ANA PEREZ" ccCode="123"
        vccCurrentBalance="99.99" vccActivationDate="2027-01-01" vccExpirationDate="2027-12-31" ccInvalid="true"
        ccInvalidDlm="2027-01-05"/>
    <tax description="Tasa turística" amount="4.40"/>
    <tax description="IVA" amount="10"/>
    <Company CompanyId="C1" CompanyVat="B12345678" CompanyName="Viajes S.L." CompanyAddress="Av. Mar 2"
        CompanyCountry="ES" CompanyCity="Huelva" CompanyTelephone="959000000" CompanyEmail="info@viajes.example"
        CompanyPostalcode="21001"/>
  </reservation>
  <reservation crsId="RC-901" status="5" cancellation_date="2027-02-01 08:00:00"/>
</Response>
)";

// Parses the reply once and then goes down the tree: booking, rooms, the lists inside the first
// room, and back to the booking for card, taxes and company. A new attribute needs a value in
// kFullReply and a line here.
TEST(RoomCloudReservas, FullReplyReadsEveryValueUnderItsOwnName) {
  TRoomCloudRespuesta doc = TRoomCloudRespuesta::Cargar(kFullReply);
  ASSERT_TRUE(doc.Existe());
  std::vector<TRoomCloudReserva> reservas = doc.Reservas();
  // ASSERT rather than EXPECT, here and at the other size checks: the indexing that follows would
  // run past the end of a shorter vector, so the test has to stop.
  ASSERT_EQ(reservas.size(), 2u);
  // A reference into the vector, as h is into rooms further down; neither vector may be changed or
  // replaced while they are in use.
  const TRoomCloudReserva& r = reservas[0];

  EXPECT_EQ(r.CrsId(), "RC-900");
  EXPECT_EQ(r.HotelId(), "5501");
  EXPECT_EQ(r.Id(), "77");
  EXPECT_EQ(r.PortalId(), "12");
  EXPECT_EQ(r.Checkin(), "2027-03-10");
  EXPECT_EQ(r.Checkout(), "2027-03-13");
  EXPECT_EQ(r.FirstName(), "Ana");
  EXPECT_EQ(r.LastName(), "Pérez & Gil");
  EXPECT_EQ(r.Rooms(), 2);
  EXPECT_EQ(r.Adults(), 3);
  EXPECT_EQ(r.Children(), 1);
  EXPECT_EQ(r.Persons(), 4);
  EXPECT_EQ(r.City(), "Sevilla");
  EXPECT_EQ(r.Country(), "ES");
  EXPECT_EQ(r.Email(), "ana.perez@mail.example.com");
  EXPECT_EQ(r.Telephone(), "+34 600 000 000");
  EXPECT_EQ(r.Address(), "C/ Sol, 3");
  EXPECT_EQ(r.ZipCode(), "41001") << "the booking reads zipCode, not the guest's spelling";
  EXPECT_EQ(r.Shop(), 1);
  // Compares doubles within a few units in the last place, so the decimal text and the literal
  // need not give identical bits.
  EXPECT_DOUBLE_EQ(r.Price(), 1234.56);
  EXPECT_DOUBLE_EQ(r.Prepaid(), 100.5);
  EXPECT_DOUBLE_EQ(r.Commission(), 12.25);
  EXPECT_DOUBLE_EQ(r.OtaLeftToPay(), 50.75);
  EXPECT_EQ(r.GuestLeftToPay(), "10.5") << "kept as text";
  EXPECT_EQ(r.Status(), "8");
  EXPECT_EQ(r.Cancancel(), "true");
  EXPECT_EQ(r.Currencycode(), "EUR");
  EXPECT_EQ(r.PaymentType(), "CC");
  // The line break is written as &#10; in the reply. XML turns a raw line break inside an
  // attribute into a space, but keeps one given as a character reference.
  EXPECT_EQ(r.Notes(), "Late arrival.\nLANGUAGE: es");
  EXPECT_EQ(r.Offer(), "EARLY");
  EXPECT_EQ(r.CreationDate(), "2027-01-02 09:08:07");
  EXPECT_EQ(r.Dlm(), "2027-01-03 10:00:00");
  // The attribute is there but empty. It reads the same as a missing one, so callers cannot tell
  // the two apart by the value.
  EXPECT_EQ(r.CancellationDate(), "");
  EXPECT_EQ(r.SourceOfBusiness(), "Booking.com");

  std::vector<TRoomCloudHabitacion> rooms = r.Habitaciones();
  ASSERT_EQ(rooms.size(), 2u) << "ccData, tax and Company are not rooms";
  const TRoomCloudHabitacion& h = rooms[0];
  EXPECT_EQ(h.Id(), "401");
  EXPECT_EQ(h.Description(), "Doble");
  EXPECT_EQ(h.PortalRoomDescription(), "Double room");
  EXPECT_EQ(h.Checkin(), "2027-03-10");
  EXPECT_EQ(h.Checkout(), "2027-03-13");
  EXPECT_EQ(h.RateId(), "33");
  EXPECT_EQ(h.RateDescription(), "Flexible");
  EXPECT_EQ(h.PortalRateDescription(), "Flex");
  EXPECT_EQ(h.Quantity(), 2);
  EXPECT_EQ(h.Currency(), "EUR");
  EXPECT_DOUBLE_EQ(h.Price(), 330.0);
  // Here 2 x 330.00 is also 660.00, so this line alone does not show whether the total is read or
  // multiplied out.
  EXPECT_DOUBLE_EQ(h.TotalPrice(), 660.0);
  EXPECT_EQ(h.Adults(), 2);
  EXPECT_EQ(h.Children(), 1);
  EXPECT_DOUBLE_EQ(h.ChildrenPrice(), 15.5);
  EXPECT_EQ(h.ExtraAdults(), 1);
  EXPECT_DOUBLE_EQ(h.ExtraAdultsPrice(), 20.25);
  EXPECT_DOUBLE_EQ(h.Commission(), 9.9);
  EXPECT_EQ(h.CancellationPolicy(), "free until 48h");
  EXPECT_EQ(h.Status(), "3");
  // The booking has status 8 and its rooms 3 and 5: a room's status comes from its own element and
  // is not inherited from the booking.
  EXPECT_EQ(rooms[1].Status(), "5");

  std::vector<TRoomCloudPrecioDia> days = h.PreciosDia();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].RoomId(), "401");
  EXPECT_EQ(days[0].Day(), "2027-03-10");
  EXPECT_DOUBLE_EQ(days[0].Price(), 110.10);
  EXPECT_DOUBLE_EQ(days[0].ChildrenPrice(), 5.5);
  EXPECT_DOUBLE_EQ(days[0].ExtraAdultsPrice(), 7.25);
  EXPECT_EQ(days[0].RoomDescription(), "Doble");
  EXPECT_EQ(days[0].PortalRoomDescription(), "Double room");
  EXPECT_EQ(days[0].RateId(), "33");
  EXPECT_EQ(days[0].RateDescription(), "Flexible");
  EXPECT_EQ(days[0].PortalRateDescription(), "Flex");
  EXPECT_EQ(days[1].Day(), "2027-03-11");
  // This dayPrice carries only roomId, day and price, and its price has no decimals: "120" is as
  // valid a number as "110.10".
  EXPECT_DOUBLE_EQ(days[1].Price(), 120.0);

  ASSERT_EQ(h.EdadesNinos().size(), 1u);
  EXPECT_EQ(h.EdadesNinos()[0].Age(), 7);

  ASSERT_EQ(h.Suplementos().size(), 1u);
  // Copied out of the list, so s does not depend on how long the vector given by Suplementos()
  // lives. The offer below is taken the same way.
  TRoomCloudSuplemento s = h.Suplementos()[0];
  EXPECT_EQ(s.RoomId(), "401");
  EXPECT_EQ(s.Description(), "Cuna");
  EXPECT_EQ(s.RoomsQuantity(), 1);
  EXPECT_DOUBLE_EQ(s.Price(), 15.5);
  EXPECT_EQ(s.Number(), 2);
  EXPECT_EQ(s.Type(), 1);
  EXPECT_EQ(s.Persons(), 3);
  EXPECT_EQ(s.SupplementId(), "S1");
  EXPECT_EQ(s.RoomDescription(), "Doble");
  EXPECT_EQ(s.PortalRoomDescription(), "Double room");
  EXPECT_EQ(s.RateId(), "33");
  EXPECT_EQ(s.RateDescription(), "Flexible");
  EXPECT_EQ(s.PortalRateDescription(), "Flex");

  ASSERT_EQ(h.Ofertas().size(), 1u);
  TRoomCloudOferta o = h.Ofertas()[0];
  EXPECT_EQ(o.OfferId(), "O1");
  EXPECT_EQ(o.Description(), "Early booking");
  EXPECT_EQ(o.Type(), "percent");
  EXPECT_DOUBLE_EQ(o.AmountBeforeTax(), 15.0);
  EXPECT_DOUBLE_EQ(o.AmountAfterTax(), 16.5);

  std::vector<TRoomCloudHuesped> guests = h.Huespedes();
  ASSERT_EQ(guests.size(), 2u);
  EXPECT_EQ(guests[0].RoomId(), "401");
  EXPECT_EQ(guests[0].FirstName(), "Luis");
  EXPECT_EQ(guests[0].SecondName(), "Gil");
  EXPECT_EQ(guests[0].Address(), "C/ Luna 1");
  EXPECT_EQ(guests[0].City(), "Cádiz");
  // Guests spell the attribute zipcode and the booking spells it zipCode. Names are matched by
  // exact case, so the two accessors cannot share one spelling.
  EXPECT_EQ(guests[0].Zipcode(), "11001");
  EXPECT_EQ(guests[0].Telephone(), "600111222");
  EXPECT_EQ(guests[0].Email(), "luis.gil@mail.example.org");
  EXPECT_EQ(guests[0].Country(), "ES");
  EXPECT_EQ(guests[1].FirstName(), "Eva");
  // The second guest has only a firstName. The empty text shows that nothing is carried over from
  // the guest before, whose email is filled in.
  EXPECT_EQ(guests[1].Email(), "");

  TRoomCloudTarjeta c = r.Tarjeta();
  // Existe() is what tells an absent ccData from one with empty attributes, since the values read
  // as defaults in both cases.
  ASSERT_TRUE(c.Existe());
  EXPECT_EQ(c.CcNumber(), "4111111111111111");
  EXPECT_EQ(c.CcExpireDate(), "12/2027");
  EXPECT_EQ(c.CcHolder(), "ANA PEREZ");
  EXPECT_EQ(c.CcCode(), "123");
  EXPECT_DOUBLE_EQ(c.VccCurrentBalance(), 99.99);
  EXPECT_EQ(c.VccActivationDate(), "2027-01-01");
  EXPECT_EQ(c.VccExpirationDate(), "2027-12-31");
  EXPECT_TRUE(c.CcInvalid());
  EXPECT_EQ(c.CcInvalidDlm(), "2027-01-05");

  std::vector<TRoomCloudImpuesto> taxes = r.Impuestos();
  ASSERT_EQ(taxes.size(), 2u);
  EXPECT_EQ(taxes[0].Description(), "Tasa turística");
  EXPECT_DOUBLE_EQ(taxes[0].Amount(), 4.40);
  EXPECT_DOUBLE_EQ(taxes[1].Amount(), 10.0);

  TRoomCloudEmpresa e = r.Empresa();
  ASSERT_TRUE(e.Existe());
  EXPECT_EQ(e.CompanyId(), "C1");
  EXPECT_EQ(e.CompanyVat(), "B12345678");
  EXPECT_EQ(e.CompanyName(), "Viajes S.L.");
  EXPECT_EQ(e.CompanyAddress(), "Av. Mar 2");
  EXPECT_EQ(e.CompanyCountry(), "ES");
  EXPECT_EQ(e.CompanyCity(), "Huelva");
  EXPECT_EQ(e.CompanyTelephone(), "959000000");
  EXPECT_EQ(e.CompanyEmail(), "info@viajes.example");
  EXPECT_EQ(e.CompanyPostalcode(), "21001");

  // The second booking has its own crsId and a filled cancellation_date, while the first one's is
  // empty, so a mix-up between the two would show.
  EXPECT_EQ(reservas[1].CrsId(), "RC-901");
  EXPECT_EQ(reservas[1].CancellationDate(), "2027-02-01 08:00:00");
}

// Missing children and attributes read as defaults; the elements taken out
// of a document keep it alive.
TEST(RoomCloudReservas, MissingPartsReadAsDefaults) {
  // Declared outside the block so that it outlives doc. Everything read after the closing brace
  // goes through the bookings alone, which fails if they merely point into a document that died
  // with doc.
  std::vector<TRoomCloudReserva> reservas;
  {
    TRoomCloudRespuesta doc = TRoomCloudRespuesta::Cargar("<Response><reservation crsId=\"A\"/></Response>");
    reservas = doc.Reservas();
  }
  ASSERT_EQ(reservas.size(), 1u);
  const TRoomCloudReserva& r = reservas[0];
  EXPECT_EQ(r.CrsId(), "A");
  EXPECT_TRUE(r.Habitaciones().empty());
  EXPECT_TRUE(r.Impuestos().empty());
  EXPECT_EQ(r.Email(), "");
  // A missing count gives 0, the same as rooms="0" would.
  EXPECT_EQ(r.Rooms(), 0);
  EXPECT_DOUBLE_EQ(r.Price(), 0.0);

  // Tarjeta() returns a usable object even without a ccData element: Existe() is false and each
  // value read below gives its default, so callers need no check before reading.
  TRoomCloudTarjeta card = r.Tarjeta();
  EXPECT_FALSE(card.Existe());
  EXPECT_EQ(card.CcNumber(), "");
  EXPECT_DOUBLE_EQ(card.VccCurrentBalance(), 0.0);
  EXPECT_FALSE(card.CcInvalid());
  TRoomCloudEmpresa company = r.Empresa();
  EXPECT_FALSE(company.Existe());
  EXPECT_EQ(company.CompanyName(), "");

  // The document and both vectors are temporaries destroyed at the end of this statement. Only the
  // copied room is left, and it must still be able to look up its children and attributes.
  TRoomCloudHabitacion room =
      TRoomCloudRespuesta::Cargar("<Response><reservation><room id=\"1\"/></reservation></Response>")
          .Reservas()[0]
          .Habitaciones()[0];
  EXPECT_TRUE(room.PreciosDia().empty());
  EXPECT_TRUE(room.Huespedes().empty());
  EXPECT_EQ(room.Quantity(), 0);
  EXPECT_EQ(room.Status(), "");
}

// Only reservation elements are reservations, whatever else Response holds;
// a document with another root has no Response at all.
TEST(RoomCloudReservas, OnlyReservationElementsAreWalked) {
  // hasResponse and ids are separate expectations because an empty Response and a wrong root both
  // give no bookings, and only Existe() tells them apart.
  struct Case {
    const char* text;
    bool hasResponse;
    std::vector<std::string> ids;
  };
  // In the third case the comment, error, text and note are skipped and the result is "1", "2" in
  // document order. The "nested" booking is left out because only direct children of Response
  // count. The last case fails on case alone: response is not Response.
  const std::vector<Case> cases = {
      {"<Response/>", true, {}},
      {"<?xml version=\"1.0\"?><Response>\n  \n</Response>", true, {}},
      {"<Response><!-- none today --><error code=\"0\"/>text<reservation crsId=\"1\"/><note/>"
       "<reservation crsId=\"2\"><reservation crsId=\"nested\"/></reservation></Response>",
       true,
       {"1", "2"}},
      {"<Errors><reservation crsId=\"1\"/></Errors>", false, {}},
      {"<response><reservation crsId=\"1\"/></response>", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A well-formed document with the wrong root does not throw; it loads, and Reservas() gives an
    // empty list.
    TRoomCloudRespuesta doc = TRoomCloudRespuesta::Cargar(c.text);
    EXPECT_EQ(doc.Existe(), c.hasResponse);
    std::vector<std::string> ids;
    for (const TRoomCloudReserva& r : doc.Reservas()) ids.push_back(r.CrsId());
    EXPECT_EQ(ids, c.ids);
  }
}

// Covers empty and blank text, a closing tag that does not match, plain words and an attribute
// whose quote is not closed. The error comes from Cargar itself, so a caller that gets a document
// back knows the text was parsed.
TEST(RoomCloudReservas, TextThatIsNotXmlIsAnError) {
  for (const char* text : {"", "   ", "<Response><reservation></Response>", "Service unavailable",
                           "<Response><reservation crsId=\"a/></Response>"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TRoomCloudRespuesta::Cargar(text), EConvertError);
  }
}

// Numbers are read with "." as the separator; anything else gives the
// default without stopping the reading of the other values.
TEST(RoomCloudReservas, MalformedNumbersReadAsDefaults) {
  // One text is read three ways: as the whole number rooms, the decimal price and the flag
  // ccInvalid.
  struct Case {
    std::string text;
    int entero;
    double decimal;
    bool logico;
  };
  // The whole text must fit the type. "12.50" is 12.5 as a decimal but 0 as an integer, not 12;
  // "99999999999" exceeds a 32-bit int and gives 0 instead of a wrapped value; "1e999" is beyond a
  // double and gives 0, not infinity. A flag is true for a non-zero integer or for "true" in
  // either case shown, so "12.50" is false.
  const std::vector<Case> cases = {
      {"2", 2, 2.0, true},
      {" 3 ", 3, 3.0, true},
      {"-4", -4, -4.0, true},
      {"+5", 5, 5.0, true},
      {"0", 0, 0.0, false},
      {"12.50", 0, 12.5, false},
      {"12,50", 0, 0.0, false},
      {"1.234,56", 0, 0.0, false},
      {"", 0, 0.0, false},
      {"abc", 0, 0.0, false},
      {"1e3", 0, 1000.0, false},
      {"+-5", 0, 0.0, false},
      {"99999999999", 0, 99999999999.0, false},
      {"1e999", 0, 0.0, false},
      {"NaN", 0, 0.0, false},
      {"true", 0, 0.0, true},
      {"TRUE", 0, 0.0, true},
      {"false", 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // The text goes into the XML unescaped, so a new case must not contain a double quote, < or &,
    // or it would break the document instead of testing a number.
    std::string xml = "<Response><reservation rooms=\"" + c.text + "\" price=\"" + c.text +
                      "\" crsId=\"X\">"
                      "<ccData ccInvalid=\"" +
                      c.text + "\"/></reservation></Response>";
    TRoomCloudReserva r = TRoomCloudRespuesta::Cargar(xml).Reservas().at(0);
    EXPECT_EQ(r.Rooms(), c.entero);
    EXPECT_DOUBLE_EQ(r.Price(), c.decimal);
    EXPECT_EQ(r.Tarjeta().CcInvalid(), c.logico);
    // crsId sits next to the bad values, so this shows that an unreadable number does not spoil
    // the rest of the booking.
    EXPECT_EQ(r.CrsId(), "X");
  }
}

// Texts arrive exactly as sent: full stops stay, entities are decoded.
TEST(RoomCloudReservas, TextsKeepTheirFullStopsAndDecodeEntities) {
  TRoomCloudReserva r =
      TRoomCloudRespuesta::Cargar(
          "<Response><reservation email=\"j.doe.smith@mail.co.uk\" notes=\"Arrive 10.30. Thanks &lt;3 &#8364;\" "
          "lastName=\"O&apos;Neil &quot;Jr.&quot;\" price=\"10.5\"/></Response>")
          .Reservas()
          .at(0);
  EXPECT_EQ(r.Email(), "j.doe.smith@mail.co.uk");
  // &#8364; is the code point of the euro sign and is expected back as UTF-8, as the literal here
  // is.
  EXPECT_EQ(r.Notes(), "Arrive 10.30. Thanks <3 €");
  EXPECT_EQ(r.LastName(), "O'Neil \"Jr.\"");
  // The point is still the decimal separator in a number, in the same booking whose email and
  // notes keep theirs as plain text.
  EXPECT_DOUBLE_EQ(r.Price(), 10.5);
}

TEST(RoomCloudReservas, DatesAreReadFromTheirFixedPositions) {
  using Reader = bool (*)(std::string_view, TDateTime&);
  // Both readers share one signature, so one table serves both; the loop compares against day to
  // name the reader in a failure.
  const Reader day = LeerFechaRoomCloud;
  const Reader stamp = LeerFechaHoraRoomCloud;
  struct Case {
    Reader read;
    std::string text;
    bool ok;
    TDateTime value;
  };
  // Blank text is a successful read of 0, meaning no date. Otherwise the outer blanks are dropped
  // and each part needs its full width, so "2027-3-10" fails. The calendar is checked too: 29
  // February passes in 2024, while 30 February 2027 fails. The date-time reader refuses a date
  // without a time, and hour 24.
  const std::vector<Case> cases = {
      {day, "2027-03-10", true, EncodeDate(2027, 3, 10)},
      {day, " 2027-03-10 ", true, EncodeDate(2027, 3, 10)},
      {day, "2024-02-29", true, EncodeDate(2024, 2, 29)},
      {day, "", true, TDateTime(0)},
      {day, "   ", true, TDateTime(0)},
      {day, "2027-02-30", false, {}},
      {day, "2027-13-01", false, {}},
      {day, "10/03/2027", false, {}},
      {day, "2027-3-10", false, {}},
      {day, "2027-03", false, {}},
      {day, "abcd-ef-gh", false, {}},
      {stamp, "2027-01-02 09:08:07", true, EncodeDateTime(2027, 1, 2, 9, 8, 7)},
      {stamp, "", true, TDateTime(0)},
      {stamp, "2027-01-02", false, {}},
      {stamp, "2027-01-02 24:00:00", false, {}},
      {stamp, "2027-01-02 09:61:00", false, {}},
      {stamp, "2027-01-02 9:08:07", false, {}},
      {stamp, "2027-02-30 09:08:07", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read == day ? "date " : "date-time ") + "'" + c.text + "'");
    // Starts at -1 because 0 is what a blank text gives; with 0 here, a failed read that cleared
    // the value would go unnoticed.
    TDateTime out(-1);
    EXPECT_EQ(c.read(c.text, out), c.ok);
    EXPECT_DOUBLE_EQ(out.Val, c.ok ? c.value.Val : -1.0) << "a failed read leaves the value unchanged";
  }
}

}  // namespace
