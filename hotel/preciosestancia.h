#pragma once
// Ordering of the candidate offers of a reservation line's pricing: the
// offer that sorts first is applied first and takes the day prices it fits.
// The pricing itself is a set of members of TDetalleReservaHotel
// (hotel/preciosestancia.cpp).
//
// Ownership: reads both offers, keeps nothing. Threads: any (pure function).

class TOfertaHotel;

// Negative when `a` goes before `b`, positive when after, 0 when the two are
// equal on every key: longer booking advance first, then longer minimum
// stay, then shorter maximum stay, then the larger X of an X-for-Y deal,
// then the smaller percentage, then the smaller amount.
int CompararOfertas(const TOfertaHotel& a, const TOfertaHotel& b);
