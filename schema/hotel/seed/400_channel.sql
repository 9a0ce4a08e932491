-- Sales channels of the demo hotel. The channel manager itself stays off
-- (Corvana\ChannelManagerActivo is not set): these rows only map what a
-- download would bring. BOOK and EXPE are for every provider (provider code
-- ''), OLD is withdrawn, AIRB belongs to one provider only.
INSERT INTO CM_OTA (ID_OTA_, PROVEEDOR_CHANNELMANAGER, NOMBRE_OTA, ACTIVA, ID_HOTEL_OTA, PROCEDENCIA_, ESTADORESERVA_, VENDEDOR_)
  VALUES ('BOOK', '', 'Booking.com', 'S', 4411, 'OTA', 'CHAN', '0001');
INSERT INTO CM_OTA (ID_OTA_, PROVEEDOR_CHANNELMANAGER, NOMBRE_OTA, ACTIVA, ID_HOTEL_OTA, PROCEDENCIA_, ESTADORESERVA_, VENDEDOR_)
  VALUES ('EXPE', '', 'Expedia', 'S', 7702, 'WEB', NULL, NULL);
INSERT INTO CM_OTA (ID_OTA_, PROVEEDOR_CHANNELMANAGER, NOMBRE_OTA, ACTIVA, ID_HOTEL_OTA, PROCEDENCIA_, ESTADORESERVA_, VENDEDOR_)
  VALUES ('OLD', '', 'Agencia retirada', 'N', 1, 'OTA', 'CHAN', NULL);
INSERT INTO CM_OTA (ID_OTA_, PROVEEDOR_CHANNELMANAGER, NOMBRE_OTA, ACTIVA, ID_HOTEL_OTA, PROCEDENCIA_, ESTADORESERVA_, VENDEDOR_)
  VALUES ('AIRB', 'WuBook', 'Airbnb', 'S', 9, 'OTA', 'CHAN', NULL);
