#pragma once
// The server class "TCorvanaSvc": every REST method of the service. Each topic
// file of api/ (api/<family>_<topic>.h) declares its methods, free functions
// of the call's context, and registers them; RegisterCorvanaSvc calls those
// registrations, and nothing else includes them all. The server makes one
// api::EstadoSesion per REST session from the service context given here.
#include "api/callcontext.h"
#include "platform/rest/server.h"

class TSvcContext;

// The methods that clients may call.
void RegisterCorvanaSvc(api::ClaseServidor& cls);
// Of them, the staff app's (the mobile family), each with its row of the
// staff rights (mobile::DerechoDe, api/mobile_frame.h).
void RegisterMobile(api::ClaseServidor& cls);
// The server class "TCorvanaSvc" with every method, its sessions' state made
// on `contexto` (which must outlive the server it is added to).
api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto);
