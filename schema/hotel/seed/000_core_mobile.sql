/* The booking state the mobile app proposes for a new booking. */
INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CorvanaWS', 'EstadoResHotelMobile', 'CONF');
COMMIT;
