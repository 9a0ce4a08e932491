-- The demo hotel's channel account and mapped rooms. The channel stays off
-- (CONFIG ChannelManager 0) and the account holds no credentials: no built-in
-- value is known, the hotel fills them in. The doubles are sold as two
-- channel rooms, the singles as one; the suite is not on the channel.
INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'ChannelManager', '0');
INSERT INTO CM_CHANNEL (ID_HOTEL, TIPO_RECEPCION, KEY_TAVERO, USR_HOTEL, PASS_HOTEL, URL)
  VALUES (0, 1, '', '', '', 'https://wired.wubook.net/xrws/');
INSERT INTO CM_HABITACION (TIPO_HAB_CORVANA, ID_HABITACION_) VALUES ('DBL', 1101);
INSERT INTO CM_HABITACION (TIPO_HAB_CORVANA, ID_HABITACION_) VALUES ('DBL', 1102);
INSERT INTO CM_HABITACION (TIPO_HAB_CORVANA, ID_HABITACION_) VALUES ('IND', 1201);
COMMIT;
