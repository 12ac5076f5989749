// Imports on a disk that fails while their batch commits: what they must
// never leave behind, and a disk that fails for good.
#pragma once

#include <set>
#include <string>

#include "data_module/data_module.h"
#include "faulty_vfs.h"

namespace import_test {

using ambrel::dataset::RowRef;
using ambrel::dataset::Scope;
using ambrel::tables::TableId;

// The header lines of a pack file of the payer the tests enter, in UTF-8.
inline const std::string kHeader = "ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=12= = =1=\r\n";
// Two ПУ-3 with amounts of a month and a period of service each.
inline const std::string kTwoIndividuals =
    kHeader + "ТИПД=ПУ-3=2= = = =>\r\n"
              "<ПУ-3=И=123456789=3150370A001PB1=ИВАНОВ=И=И=01= = = = =0= =0=12=1=15/07/2003=1234=2003=\r\n"
              "НЧСЛ=3=300=0=30=\r\n"
              "СТАЖ=01/01/2003=30/06/2003= =ТРУДУВ= = =>\r\n"
              "<ПУ-3=И=123456789=3150370A002PB1=ПЕТРОВ=П=П=01= = = = =0= =0=12=1=15/07/2003=1234=2003=\r\n"
              "НЧСЛ=4=400=0=40=\r\n"
              "СТАЖ=01/01/2003=30/06/2003= =ТРУДУВ= = =>\r\n";

// Rows whose document is not there, and archived documents whose pack is
// not: each would belong to whichever one is next given its number.
inline int strays(ambrel::data_module::DataModule& module) {
    const struct {
        TableId rows;
        const char* link;
        TableId owners;
        const char* key;
    } links[] = {
        {TableId::ODvig, "IPU2", TableId::OPU2, "IPU"},      {TableId::OStaj, "IPU3", TableId::OPU3, "IPU"},
        {TableId::OVznosy, "IPU3", TableId::OPU3, "IPU"},    {TableId::ADvig, "IPU2", TableId::APU2, "IPU"},
        {TableId::AStaj, "IPU3", TableId::APU3, "IPU"},      {TableId::AVznosy, "IPU3", TableId::APU3, "IPU"},
        {TableId::APU1, "IPACH", TableId::APach, "IPACH"},   {TableId::APU2, "IPACH", TableId::APach, "IPACH"},
        {TableId::APU3, "IPACH", TableId::APach, "IPACH"},
    };
    int found = 0;
    for (const auto& l : links) {
        std::set<std::int64_t> owners;
        module.table(l.owners).forEach({}, Scope::AllRows, [&](const RowRef& r) { owners.insert(r.value(l.key).asInteger()); });
        module.table(l.rows).forEach({}, Scope::AllRows, [&](const RowRef& r) {
            if (!r.value(l.link).isNull() && !owners.contains(r.value(l.link).asInteger())) ++found;
        });
    }
    return found;
}

// A table whose commit failed on a disk that cannot keep what it was given
// cannot be read again and is closed; from then on every write fails, so
// what the batch committed before it cannot be deleted again either.
inline void failDiskOnceClosed(ambrel::dataset::Table& table) {
    table.events().beforeClose = [](ambrel::dataset::Table& closed) {
        faulty_vfs::failWrites(true);
        closed.events().beforeClose = nullptr;
        return ambrel::dataset::Status::done();
    };
}

}  // namespace import_test
