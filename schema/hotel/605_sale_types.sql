/* Sale types that sales documents carry. (The commission tables share
   COMISIONVENDEDOR, in 110_users_series.sql.) */
CREATE TABLE TIPOVENTA (
  TIPOVENTA_     VARCHAR(10) NOT NULL,
  DESCTIPOVENTA  VARCHAR(60),
  CONSTRAINT PK_TIPOVENTA PRIMARY KEY (TIPOVENTA_)
);
