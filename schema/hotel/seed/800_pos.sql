/* Point of sale of the sample hotel: till 9 in series 9. */

/* ---- tills and cash ---- */

/* ---- tills and cash: end ---- */


/* ---- tickets ---- */

/* ---- tickets: end ---- */


/* ---- ticket lines, stock and account ---- */

/* ---- ticket lines, stock and account: end ---- */


/* ---- appointments and kitchen monitors ---- */

/* ---- appointments and kitchen monitors: end ---- */


/* ---- salons, table positions and set menus ---- */

/* ---- salons, table positions and set menus: end ---- */
