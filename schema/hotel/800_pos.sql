/* Point of sale and cash: tickets with their payment split, parked and
   reserved copies and kitchen orders; tills, shifts, closings and cash
   movements; appointments; salons and table positions. (TICKET,
   MOVIMIENTOCAJA and CONCEPTOMOVIMIENTOCAJA live with the receivables,
   MONITORCOCINA with the devices, MENU and ARTMENU with the kits.) */

/* ---- tickets ---- */

/* ---- tickets: end ---- */


/* ---- tills and cash ---- */

/* ---- tills and cash: end ---- */


/* ---- appointments ---- */

/* ---- appointments: end ---- */


/* ---- salons and table positions ---- */

/* ---- salons and table positions: end ---- */
