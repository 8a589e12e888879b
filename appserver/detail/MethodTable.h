// The methods this server serves, one entry each. ZEP_METHOD(Name) declares the function
// `detail::Name(TCallEnv&, const TArgs&)` and registers it under the contract's method of that
// name, whose signature every call is checked against before the function runs.
//
// No include guard: included with ZEP_METHOD defined, once for the declarations and once for
// the registration.

ZEP_METHOD(GetTransContabil)
ZEP_METHOD(GetRegTransContabil)
ZEP_METHOD(GetItBem)
ZEP_METHOD(GetCdPatrBem)
ZEP_METHOD(GetTipoOperac)
ZEP_METHOD(PesqBemAtivo)
ZEP_METHOD(GetBemAtiv)
ZEP_METHOD(GetDeprBem)
ZEP_METHOD(GetFigBemAtiv)
ZEP_METHOD(GetEspecItCapaOper)
ZEP_METHOD(GetCtblItCapaOper)
ZEP_METHOD(PrxCapaOperaBem)
ZEP_METHOD(PrxItCapaOperaBem)
ZEP_METHOD(Calculo_ZEP)
ZEP_METHOD(GetIxisteItem)
ZEP_METHOD(SetTransContabil)
ZEP_METHOD(GetVdEspec)
ZEP_METHOD(SetEspecOperaBem)
ZEP_METHOD(SetCarregaEspec)
ZEP_METHOD(GetContCtbl)
ZEP_METHOD(GetHistPadr)
ZEP_METHOD(GetVdContCtbl)
ZEP_METHOD(GetVdHistPadr)
ZEP_METHOD(GetVdNrSeqCtbl)
ZEP_METHOD(SetCtblItCapaoper)
ZEP_METHOD(BloqNDeprec)
ZEP_METHOD(GetVerificaSitlote)
ZEP_METHOD(SetProcessar)
ZEP_METHOD(SetCancelar)
ZEP_METHOD(SetContabilizar)
ZEP_METHOD(SetCancelaContabiliza)
