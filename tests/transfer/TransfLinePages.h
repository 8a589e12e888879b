#pragma once
// A stored operation open on one of its line pages ("Especificação" or "Contabilização"), over
// the recording transport, with the lines the server sends for it.

#include "tests/transfer/TransfOperationSteps.h"

#include "platform/forms/Grid.h"

#include <string>
#include <vector>

namespace transftest {

/// One especificação line as the server sends it.
struct TCharacteristicLine {
    std::string Code, Name, Kind;
    TValue Text = {}, Date = {}, Number = {};
};

inline TRemoteValue CharacteristicLinesPacket(const std::vector<TCharacteristicLine>& lines) {
    std::vector<std::vector<TValue>> rows;
    for (const TCharacteristicLine& l : lines)
        rows.push_back({"01", "R", "5", "3", l.Code, l.Name, l.Kind, l.Text, l.Date, l.Number});
    return Packet({{"CDEMPRESA"},
                   {"IDSIMULOPERABEM"},
                   {"NRSEQCAPAOPEBEM"},
                   {"NRSEQITCAPAOPE"},
                   {"CDESPECIFICABEM"},
                   {"NMESPECIFICABEM"},
                   {"IDESPECIFICABEM"},
                   {"DSESPECITCAPAOP"},
                   {"DTESPECITCAPAOP", TFieldType::DateTime},
                   {"VRESPECITCAPAOP"}},
                  std::move(rows));
}

/// One accounting entry as the server sends it.
struct TEntry {
    std::string Order, Side, Account, AccountName;
    TValue Value = {};
    std::string History = {}, HistoryText = {};
};

inline TRemoteValue EntriesPacket(const std::vector<TEntry>& entries) {
    std::vector<std::vector<TValue>> rows;
    for (const TEntry& e : entries)
        rows.push_back({"01", "R", "5", "3", e.Side, e.Order, e.Value, e.History, e.HistoryText,
                        e.Account, e.AccountName});
    return Packet({{"CDEMPRESA"},
                   {"IDSIMULOPERABEM"},
                   {"NRSEQCAPAOPEBEM"},
                   {"NRSEQITCAPAOPE"},
                   {"IDTIPOOPERCONT"},
                   {"NRSEQCTBLITCAPA"},
                   {"VRCONTCTBLITC", TFieldType::Float},
                   {"CDHISTPADR"},
                   {"DSHISTPADR"},
                   {"CDCONTCTBL"},
                   {"NMCONTCTBL"}},
                  std::move(rows));
}

/// Rows of a code check's reply or a lookup's offer: code and name columns.
inline TRemoteValue CodeRows(const std::string& codeField, const std::string& nameField,
                             const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::vector<TValue>> values;
    for (const auto& [code, name] : rows)
        values.push_back({code, name});
    return Packet({{codeField}, {nameField}}, std::move(values));
}

class TLinePages : public TOperationSteps {
protected:
    /// The operation "5" of type "000001" in situation `situation`, its item "3", on the form
    /// page; `page` in front, reading `lines` for it. The record starts empty afterwards.
    void OpenPage(plat::TTabSheet& page, const TRemoteValue& lines,
                  const std::string& situation = "1") {
        rec.Always("GetTransContabil", Answer(Packet({{"NRSEQCAPAOPEBEM"},
                                                      {"CDBEMATIVO"},
                                                      {"CDTIPOOPERBEM"},
                                                      {"IDIDENTCAPAOPER"},
                                                      {"IDTIPOFECHAOPER"},
                                                      {"IDSITCAPAOPER"},
                                                      {"DTCAPAOPEBEM", TFieldType::DateTime},
                                                      {"DTBAIXATOTABEMA", TFieldType::DateTime}},
                                                     {{"5", "42", "000001", "09", "C", situation,
                                                       TValue(Day(2026, 3, 1)), TValue()}})));
        rec.Always("GetItBem",
                   Answer(Packet({{"CDEMPRESA"}, {"NRSEQCAPAOPEBEM"}, {"NRSEQITCAPAOPE"}},
                                 {{"01", "5", "3"}})));
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        plat::TUser::Type(*S->medCdEmpresa, "1");
        plat::TUser::Focus(*S->dbgPadrao);
        plat::TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
        rec.Reply(&page == S->tshEspecificacao ? "GetEspecItCapaOper" : "GetCtblItCapaOper", lines);
        plat::TUser::ChangePage(*S->pgcDadosOper, page);
        rec.ClearRecord();
        busySeen = port.BusyKinds().size();
    }

    /// Busy indication kinds shown since the page was opened.
    std::vector<int> Busy() const { return BusyAfter(busySeen); }

    /// Presses Return in the grid: what was typed reaches its field.
    static void Commit(plat::TDBGrid& g) { plat::TUser::PressKey(g, plat::vk::Return); }

    std::size_t busySeen = 0;
};

} // namespace transftest
