/* Purchase documents: the purchase factor a line was entered with, which
   the line loaders give the line's article and variant (units moved per
   unit bought). A line written without one moves one unit per unit. */
ALTER TABLE LINEAENTRADA
  ADD FACTORC  DOUBLE PRECISION DEFAULT 1;
