/* Point of sale of the sample hotel: till 9 in series 9. */

/* ---- tills and cash ---- */

/* ---- tills and cash: end ---- */


/* ---- tickets ---- */

/* Ticket 1 of till 9, series 9 (shift 1, warehouse A01, an anonymous sale):
   two soft drinks at 2.50 plus 10% VAT, 5.50 paid 2.50 in cash and 3.00 by
   card. */
INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, FECHA_APERTURA, CLIENTE_,
  FECHAAPERTURA, FECHACIERRE, NUMLINEAS, NOMCLI, PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA,
  CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, OTRASFP, CORVANA, BASE1, BASE2, BASE3, BASEEXENTA,
  IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, CAMBIO, IMPRESO, VALIDADO, BONIFICACION,
  APAGAR, SINCRONIZADO, OBSERVACIONES, NUMCOMANDA, REFERENCIA, ENVIADO_EMAIL, FACTURADO)
  VALUES (9, 1, 9, 1, '0001', 'Recepción', 'A01', '2026-03-01 08:00:00', 0, '2026-03-01 12:50:00',
  '2026-03-01 13:05:00', 1, '', 0, 0, 0, 5, 0.5, 0, 5.5, 2.5, 0, 3, 0, 5.5, 0, 5, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0,
  'S', 'N', 0, 5.5, 'N', '', 0, '', 'N', 0);
INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, VENDEDOR_, ARTICULO_, IVA_, PARTEDEMENU, CODIGOMENU,
  CONCEPTO, CANTIDAD, INVITACION, PRECIO, BASE, IVA, CUANTIAIVA, HORA, ENOFERTA, NUM_LIN_ART, LORDART, FACTORV,
  LIN_ANULADA, UDS_COMANDA, ARTCARGAUTO, ESTADO_ART, TFIDE_PUNTOS_CANJEADOS)
  VALUES (1, 9, 9, 0, '0001', 'REFRESCO', 10, 'N', '0', 'Refresco', 2, 'N', 2.5, 5, 10, 0.5, '2026-03-01 13:00:00',
  'N', 0, 1, 1, 0, 0, 0, 0, 0);
INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE)
  VALUES (9, 1, 0, 1, 'Contado', '5700000000', 2.5);
INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE)
  VALUES (9, 1, 1, 4, 'Tarjeta TPV', NULL, 3);

/* ---- tickets: end ---- */


/* ---- ticket lines, stock and account ---- */

/* ---- ticket lines, stock and account: end ---- */


/* ---- appointments and kitchen monitors ---- */

/* ---- appointments and kitchen monitors: end ---- */


/* ---- salons, table positions and set menus ---- */

/* ---- salons, table positions and set menus: end ---- */
