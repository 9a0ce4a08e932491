-- The seeded web rate is offered on the booking site.
UPDATE TARIFA_CORVANA SET AVANZADA = 'S', VISIBLE_WEB = 'S' WHERE TARIFA_ = 1;
COMMIT;
