#pragma once
// The batch screen opened over the accounting-transfer screen, for a test: the transfer
// screen's fixture (scripted dialogs, recording transport, SQLite reference tables) with the
// company's list loaded, branches and assets added to the reference tables, the batch unit
// loaded, and a batch screen made as its opening makes it.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "tests/transfer/TransfScreenFixture.h"

#include "library/Lookup.h"

#include <string>
#include <vector>

namespace batchtest {

using namespace transftest;

/// Branches, more groups and five assets of company 01. The groups 000001 and 000002 are chosen
/// together in the membership tests: their codes run together as "000001000002", which holds
/// the group 001000.
inline void SeedAssets(plat::TDbConnection& db) {
    db.ExecScript(R"(
INSERT INTO FILIAL VALUES ('01', '0001', 'Matriz'), ('01', '0002', 'Filial Sul'),
                          ('01', '0010', 'Filial Norte');
INSERT INTO GRUPOBEM VALUES ('01', '000001', 'Móveis', 120, 'S', 'S', 120),
                            ('01', '000002', 'Informática', 60, 'S', 'S', 60),
                            ('01', '001000', 'Edifícios', 300, 'S', 'S', 300);
)");
    struct TRow {
        const char *Code, *Branch, *Group;
    };
    const TRow rows[] = {{"0000000001", "0001", "000001"},
                         {"0000000002", "0002", "000002"},
                         {"0000000003", "0001", "001000"},
                         {"0000000004", "0010", "000001"},
                         {"0000000005", "0001", "000002"}};
    int i = 0;
    for (const TRow& r : rows) {
        ++i;
        const std::string n = std::to_string(i);
        db.Execute("INSERT INTO BEMATIVO VALUES ('01', :C, :P, :N, :F, :G, '000003', " + n +
                       ", 5000, 5000, 1000, 100, " + n +
                       "000, '2024-01-01 00:00:00', '2026-01-31 00:00:00', '2033-12-31 00:00:00', "
                       "120, 25, 95, 10, 96, 25, 71, 1000, 4000, 12.5, NULL)",
                   {{"C", r.Code},
                    {"P", "PAT-00" + n},
                    {"N", "Bem " + n},
                    {"F", r.Branch},
                    {"G", r.Group}});
    }
}

/// A packet with the operation type of this class, as GetTipoOperac answers.
inline TRemoteValue TypePacket(const std::string& code, const std::string& name,
                               const std::string& typeClass) {
    return Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}},
                  {{code, name, typeClass}});
}

class TCadAutoTest : public TTransfScreenTest {
protected:
    TCadAutoTest() {
        SeedAssets(*db);
        Cli_zep00700::frmTransfContabil = S;
        Cli_zep00701::Initialization();
        LoadList({{"5", "42"}});
    }
    ~TCadAutoTest() override {
        plat::Application().Reset();
        Cli_zep00701::Finalization();
        Cli_zep00700::frmTransfContabil = nullptr;
    }

    /// A batch screen as the opening creates it, not shown.
    TfrmCadAuto& Open() {
        B = &plat::Application().CreateForm<TfrmCadAuto>();
        Cli_zep00701::frmCadAuto = B;
        return *B;
    }

    /// The operator chooses these keys in the list dialog of a lookup button.
    void ChooseInList(plat::TControl& button, const std::string& title,
                      std::vector<std::string> keys) {
        port.ExpectList(title, [keys](plat::TDataSet&, std::vector<std::string>& chosen) {
            chosen = keys;
            return true;
        });
        plat::TUser::Click(button);
    }

    /// The keys a list dialog offered, read when it opens; the operator then cancels it (and
    /// is shown `thenError`, when given).
    std::vector<std::string> Offered(plat::TControl& button, const std::string& title,
                                     const std::string& keyField,
                                     const std::string& thenError = "") {
        std::vector<std::string> offered;
        port.ExpectList(title, [&](plat::TDataSet& ds, std::vector<std::string>&) {
            for (ds.First(); !ds.Eof(); ds.Next())
                offered.push_back(ds.FieldByName(keyField).AsString());
            return false;
        });
        if (!thenError.empty())
            port.ExpectError(thenError);
        plat::TUser::Click(button);
        return offered;
    }

    /// The operator types a type code and leaves the field; the server knows it in this class.
    void TypeOperationType(const std::string& typed, const std::string& typeClass,
                           const std::string& code = "000001") {
        rec.Reply("GetTipoOperac", TypePacket(code, "Tipo " + typeClass, typeClass));
        plat::TUser::Type(*B->dbeCdTipoOper, typed);
        plat::TUser::Focus(*B->dbeCDMOTIVOOPER);
    }

    /// Everything on "Todos", the operation data of a transfer of this type filled in and
    /// checked field by field.
    void FillTransfer(const std::string& newGroup = "000004") {
        plat::TUser::ChooseRadio(*B->rbtTodosGrupo);
        plat::TUser::ChooseRadio(*B->rbtTodosFil);
        plat::TUser::ChooseRadio(*B->rbtTodosBem);
        plat::TUser::Type(*B->depData, "20032026");
        TypeOperationType("1", "09");
        plat::TUser::Type(*B->dbeCDMOTIVOOPER, "1");
        plat::TUser::Type(*B->dbeCdOperResp, "1");
        plat::TUser::Type(*B->dbeCdNovoGrupo, newGroup);
        plat::TUser::Type(*B->dbeCdTipoDepNovo, "2");
        plat::TUser::Focus(*B->dbmObsOper);
        plat::TUser::Type(*B->dbmObsOper, "Lote de março");
    }

    /// The same for a revaluation type ("06") of code 000002, closing type as chosen.
    void FillRevaluation(const std::string& closing = "Contábil") {
        plat::TUser::ChooseRadio(*B->rbtTodosGrupo);
        plat::TUser::ChooseRadio(*B->rbtTodosFil);
        plat::TUser::ChooseRadio(*B->rbtTodosBem);
        plat::TUser::Type(*B->depData, "20032026");
        TypeOperationType("2", "06", "000002");
        plat::TUser::Type(*B->dbeCDMOTIVOOPER, "3");
        plat::TUser::Type(*B->dbeCdOperResp, "1");
        plat::TUser::Focus(*B->cbbTpOper);
        plat::TUser::Choose(*B->cbbTpOper, closing);
    }

    /// The server's answers for a run over `assets` assets: numbers 100, 101, ... for the
    /// operations and 1 for each item, the existence check answering 0 except for `existing`
    /// (1-based; 0 for none).
    void ScriptRun(int assets, bool transfer, int existing = 0) {
        for (int i = 0; i < assets; ++i) {
            rec.Reply("PrxCapaOperaBem", T(std::to_string(100 + i)));
            rec.Reply("PrxItCapaOperaBem", T("1"));
            if (transfer)
                rec.Reply("Calculo_ZEP", RatesPacket(36 + i, 33.3 + i));
            rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(i + 1 == existing ? 1 : 0));
        }
    }

    /// Calculo_ZEP's answer: new months and new rate.
    static TRemoteValue RatesPacket(double months, double rate) {
        return LayoutPacket(zep::CalculoReplyFields(), {{"S", "S", months, months, rate, rate}});
    }

    /// GetBemAtiv's answer: the accounting and fiscal periods in months.
    static TRemoteValue PeriodsPacket(double accounting, double fiscal) {
        return LayoutPacket(zep::RemainingValuesReplyFields(),
                            {{0.0, 0.0, 0.0, 0.0, 10.0, accounting, fiscal, 10.0}});
    }

    /// The records of a packet the run sent.
    static plat::TDataPacket Sent(const TRemoteValue& arg) {
        return plat::DecodeDataPacket(arg.Packet());
    }
    /// A column of every row of a packet, as text.
    static std::vector<std::string> Column(const plat::TDataPacket& p, const std::string& name) {
        std::size_t col = 0;
        while (col < p.Fields.size() && p.Fields[col].Name != name)
            ++col;
        EXPECT_LT(col, p.Fields.size()) << name;
        std::vector<std::string> out;
        for (const auto& row : p.Rows)
            out.push_back(col < row.size() ? plat::ValueToText(row[col]) : "");
        return out;
    }

    TfrmCadAuto* B = nullptr;
};

} // namespace batchtest
