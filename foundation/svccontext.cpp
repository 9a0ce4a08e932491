/*
 * Keeps the process-wide context pointer and gives TSvcContext its behaviour for a program that
 * overrides nothing.
 */
#include "foundation/svccontext.h"

#include <atomic>

#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"

namespace {
std::atomic<TSvcContext*> g_context{nullptr};
}  // namespace

TSvcContext* GetSvcContext() { return g_context.load(std::memory_order_acquire); }

// Pairs with the acquire load above: a thread that sees the pointer also sees the context as built
// before this call.
void SetSvcContext(TSvcContext* ctx) { g_context.store(ctx, std::memory_order_release); }

TConfigAlmacen* GetConfigAlmacenGlobal() {
  TSvcContext* ctx = GetSvcContext();
  return ctx ? ctx->GetConfigAlmacen() : nullptr;
}

std::unique_ptr<TIBLease> TSvcContext::AbrirConexionHotel() {
  throw EDatabaseError("No hay ninguna base de datos de hotel abierta");
}

void TSvcContext::EnviarEventoReservaWeb(TIBQuery& query) {
  // A transaction already open is reused, so the commit below also commits whatever it held.
  if (!query.Transaction().InTransaction()) query.Transaction().StartTransaction();
  SetSQL(query, {"EXECUTE PROCEDURE POST_CUSTOM_EVENT ('RESERVA_WEB')"});
  query.ExecSQL();
  query.Transaction().Commit();
}
