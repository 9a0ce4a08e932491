#include "erp/documents/posiblecliente.h"

#include "foundation/vendedor.h"

TPosibleCliente::TPosibleCliente() : vendedor_(std::make_unique<TVendedor>()) {}
TPosibleCliente::~TPosibleCliente() = default;
