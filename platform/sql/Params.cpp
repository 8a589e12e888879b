/*
 * Keeps a statement's parameters in a vector searched in order, matching names regardless of case.
 * The typed setters turn their value into text and end in TParam::Set, which records the kind and
 * marks it assigned. Adding goes through ParamByName, which looks first, so a name gets one entry.
 */
#include "platform/sql/Params.h"

#include "platform/data/Format.h"
#include "platform/sql/detail/ParamScanner.h"
#include "platform/sql/detail/ResultTyping.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && detail::UpperName(a) == detail::UpperName(b);
}

} // namespace

void TParam::Set(std::string text, Kind kind) {
    text_ = std::move(text);
    kind_ = kind;
    assigned_ = true;
}

void TParam::SetAsString(std::string_view s) {
    Set(std::string(s), Kind::Text);
}

void TParam::SetAsFloat(double d) {
    // NaN and infinities have no text that both products read as a number.
    if (!std::isfinite(d))
        throw EOperatorError("Valor numérico inválido para o parâmetro " + name_ + ".");
    Set(detail::NumberText(d), Kind::Float);
}

void TParam::SetAsInteger(long long i) {
    // The digits never pass through a double, so 9007199254740993 keeps its last digit in the
    // text.
    Set(std::to_string(i), Kind::Float);
}

void TParam::SetAsDateTime(TDateTime d) {
    Set(DateTimeToIso(d), Kind::DateTime);
}

void TParam::Clear() {
    text_.reset();
    kind_ = Kind::Text;
    assigned_ = true;
}

TParams::TParams(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    // A repeated name overwrites: P_A with 1, then p_a with 2, leaves one parameter, P_A, holding
    // 2.
    for (const auto& [name, value] : values)
        Set(name, value);
}

TParam& TParams::ParamByName(std::string_view name) {
    if (TParam* p = FindParam(name))
        return *p;
    // Growth can move the items, so references from earlier lookups may dangle once a new name is
    // added.
    return items_.emplace_back(std::string(name));
}

const TParam* TParams::FindParam(std::string_view name) const {
    for (const TParam& p : items_)
        if (SameName(p.Name(), name))
            return &p;
    return nullptr;
}

TParam* TParams::FindParam(std::string_view name) {
    return const_cast<TParam*>(std::as_const(*this).FindParam(name));
}

TParams& TParams::Set(std::string_view name, std::string_view value) {
    ParamByName(name).SetAsString(value);
    return *this;
}

void TParams::Retain(const std::vector<std::string>& keep) {
    // An empty list drops everything; a listed name without a parameter is not created.
    std::erase_if(items_, [&](const TParam& p) {
        return std::none_of(keep.begin(), keep.end(),
                            [&](const std::string& k) { return SameName(k, p.Name()); });
    });
}

} // namespace plat
