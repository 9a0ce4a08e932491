/* Point of sale of the sample hotel: till 9 in series 9. */

/* ---- tills and cash ---- */

/* Till 9: series 9, warehouse A01, with its print formats and accounts. */
INSERT INTO CAJA (CAJA_, ALMACEN_, SERIE_, NOMBRE, CTACONTABLE, NUMINICIERRE, FMTTICKET, FMTTICKETBORRADOR,
  FMTTICKETREGALO, FMTRESUMENTICKET, FMTRESUMENCIERRE, FMTRESUMENCIERRETURNO, FMTVALE, FMTFACTURA, FMTCOMANDA,
  FMTRESUMENIVA, FMTCITA, CCCONTADO_FAC, CCTARJETA_FAC, CCCONTADO_TIC, CCTARJETA_TIC, CCCONTADO_ING,
  CCTARJETA_ING, CCCONTADO_RET, ACTIVO)
  VALUES (9, 'A01', 9, 'Caja bar', '5700000009', 1, 'ticket.fr3', 'borrador.fr3', 'regalo.fr3',
  'resumen_ticket.fr3', 'cierre.fr3', 'cierre_turno.fr3', 'vale.fr3', 'factura.fr3', 'comanda.fr3',
  'resumen_iva.fr3', 'cita.fr3', '5700000001', '5720000001', '5700000002', '5720000002', '5700000003',
  '5720000003', '5700000004', 1);

/* Cash-movement concepts: kind 1 puts money in, kind 2 takes it out. */
INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, CTACONTABLE)
  VALUES (9001, 1, 'Fondo de caja', '5700000000');
INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, CTACONTABLE)
  VALUES (9002, 2, 'Retirada a banco', '5720000000');
INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, CTACONTABLE)
  VALUES (9003, 1, 'Cobro de cliente', '4300000000');

/* ---- tills and cash: end ---- */


/* ---- tickets ---- */

/* ---- tickets: end ---- */


/* ---- ticket lines, stock and account ---- */

/* ---- ticket lines, stock and account: end ---- */


/* ---- appointments and kitchen monitors ---- */

/* ---- appointments and kitchen monitors: end ---- */


/* ---- salons, table positions and set menus ---- */

/* ---- salons, table positions and set menus: end ---- */
