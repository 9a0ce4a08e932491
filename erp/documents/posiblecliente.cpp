/*
 * Creates the owned seller here, where TVendedor is a complete type.
 */
#include "erp/documents/posiblecliente.h"

#include "erp/documents/vendedor.h"

TPosibleCliente::TPosibleCliente() : vendedor_(std::make_unique<TVendedor>()) {}
TPosibleCliente::~TPosibleCliente() = default;
