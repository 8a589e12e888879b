/*
 * Turns lookup, list and search requests into calls on the application's interaction port. The
 * dialogs that choose rows first split their caption and pass through HasRows, so they open only
 * on an active dataset with rows. PesquisaLista converts the list text to keys before its dialog
 * and back after it. FindRecord opens no dialog and reads the rows itself.
 */
#include "library/Lookup.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/forms/Application.h"

#include <algorithm>

namespace {

struct TCaption {
    std::string Title, EmptyText;
};

// Only the first bar separates: "A|B|C" gives the title "A" and the empty text "B|C". Without a
// bar there is no empty text, so HasRows stays silent.
TCaption SplitCaption(const std::string& caption) {
    const auto bar = caption.find('|');
    if (bar == std::string::npos)
        return {caption, {}};
    return {caption.substr(0, bar), caption.substr(bar + 1)};
}

// True when there are rows to offer; otherwise tells the operator why nothing is offered.
bool HasRows(plat::TDataSource* source, const TCaption& c, bool showEmpty) {
    plat::TDataSet* ds = source ? source->DataSet() : nullptr;
    if (ds && ds->Active() && !ds->IsEmpty())
        return true;
    if (showEmpty && !c.EmptyText.empty())
        plat::Application().Interaction().MessageBox(
            c.EmptyText, c.Title, plat::TMsgIcon::Information, plat::TMsgButtons::OK);
    return false;
}

} // namespace

namespace Pesquisa {

bool Pesquisar(plat::TDataSource* source, const std::string& caption, bool, bool showEmpty) {
    const TCaption c = SplitCaption(caption);
    if (!HasRows(source, c, showEmpty))
        return false;
    return plat::Application().Interaction().ChooseRow(*source, c.Title);
}

} // namespace Pesquisa

namespace Pesqlista {

// Each key has its own pair of bars. In "|01||07|" the bars at 0 and 3 give 01, then those at 4
// and 7 give 07. A bar without a partner ends the scan.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> keys;
    std::size_t pos = 0;
    while (pos < list.size()) {
        const std::size_t open = list.find('|', pos);
        if (open == std::string::npos)
            break;
        const std::size_t close = list.find('|', open + 1);
        if (close == std::string::npos)
            break;
        keys.push_back(list.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return keys;
}

std::string JoinList(const std::vector<std::string>& keys) {
    std::string list;
    for (const auto& k : keys)
        list += "|" + k + "|";
    return list;
}

bool PesquisaLista(plat::TDataSource* source, const std::string& keyField,
                   const std::string& caption, bool, std::string& list) {
    const TCaption c = SplitCaption(caption);
    if (!HasRows(source, c, true))
        return false;
    // The dialog works on this copy, so a cancel leaves the caller's list untouched. "T" starts
    // with no row marked.
    std::vector<std::string> chosen = list == "T" ? std::vector<std::string>() : SplitList(list);
    if (!plat::Application().Interaction().ChooseRows(*source, keyField, c.Title, chosen))
        return false;
    list = JoinList(chosen);
    return true;
}

} // namespace Pesqlista

namespace Procurar {

void Procura(plat::TDataSet& dataset) {
    if (!dataset.Active())
        return;
    plat::Application().Interaction().Search(dataset);
}

int FindRecord(const plat::TDataSet& dataset, int field, const std::string& text, int from) {
    const int count = dataset.RecordCount();
    if (text.empty() || count == 0 || !dataset.Active())
        return 0;
    const std::string wanted = plat::Utf8Lower(text);
    const plat::TField& f = dataset.Fields(field);
    // A start outside 1 to count falls back to the first record.
    const int start = from < 1 || from > count ? 1 : from;
    for (int i = 0; i < count; ++i) {
        // Wraps round while staying 1-based: with 5 records and a start of 4 the order is 4, 5, 1,
        // 2, 3.
        const int recNo = (start - 1 + i) % count + 1;
        // The scope takes a 0-based row and lasts for one pass, so the field must be read while it
        // stands.
        const plat::TDataSet::TReadRowScope row(dataset, recNo - 1);
        if (plat::Utf8Lower(f.DisplayText()).find(wanted) != std::string::npos)
            return recNo;
    }
    return 0;
}

} // namespace Procurar
