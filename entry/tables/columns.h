// The columns of the program's tables, each named here once. The table
// descriptions are built from these handles and the code passes them where
// the table layer takes a column name, so a name cannot be misspelt in one
// place and right in another: a handle that does not exist does not compile.
#pragma once

#include <string>
#include <string_view>

namespace ambrel::tables {

// A column's name as a constant; it stands wherever a name is taken.
class Column {
public:
    // A name that is not upper-case ASCII letters and digits does not compile.
    explicit consteval Column(const char* name) : name_(name) {
        if (name_.empty()) throw "a column has a name";
        for (char c : name_)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) throw "a column name is upper-case ASCII";
    }
    constexpr std::string_view name() const { return name_; }
    constexpr operator std::string_view() const { return name_; }
    operator std::string() const { return std::string(name_); }
    friend constexpr bool operator==(Column column, std::string_view name) { return column.name_ == name; }

private:
    std::string_view name_;
};

namespace col {

// Document headers: ПУ-1, ПУ-2, ПУ-3.
inline constexpr Column CTIPF{"CTIPF"};
inline constexpr Column DDOC{"DDOC"};
inline constexpr Column DNPER{"DNPER"};
inline constexpr Column DKPER{"DKPER"};
inline constexpr Column PERIOD{"PERIOD"};
inline constexpr Column GOD{"GOD"};
inline constexpr Column CSTATUS{"CSTATUS"};

// Persons: ПУ-1, ПУ-3, movement rows, the register.
inline constexpr Column CNZL{"CNZL"};
inline constexpr Column CFZL{"CFZL"};
inline constexpr Column CIZL{"CIZL"};
inline constexpr Column COZL{"COZL"};

// ПУ-1.
inline constexpr Column CPZL{"CPZL"};
inline constexpr Column CGRZL{"CGRZL"};
inline constexpr Column DRZL{"DRZL"};
inline constexpr Column CMRPUN{"CMRPUN"};
inline constexpr Column CMRRAY{"CMRRAY"};
inline constexpr Column CMROBL{"CMROBL"};
inline constexpr Column CMRSTRAN{"CMRSTRAN"};
inline constexpr Column CPASSER{"CPASSER"};
inline constexpr Column NPASNOM{"NPASNOM"};
inline constexpr Column DPASDVYD{"DPASDVYD"};
inline constexpr Column CPASNVYD{"CPASNVYD"};
inline constexpr Column CPASLNOM{"CPASLNOM"};
inline constexpr Column NPINDEX{"NPINDEX"};
inline constexpr Column CPADRES{"CPADRES"};
inline constexpr Column CRTEL{"CRTEL"};
inline constexpr Column CDTEL{"CDTEL"};
inline constexpr Column CSSSNZL{"CSSSNZL"};
inline constexpr Column CSSSFZL{"CSSSFZL"};
inline constexpr Column CSSSIZL{"CSSSIZL"};
inline constexpr Column CSSSOZL{"CSSSOZL"};
inline constexpr Column DSSSRZL{"DSSSRZL"};

// ПУ-2 and its movement rows.
inline constexpr Column CTELNAN{"CTELNAN"};
inline constexpr Column DPRI{"DPRI"};
inline constexpr Column NKVDP{"NKVDP"};
inline constexpr Column DUVOL{"DUVOL"};
inline constexpr Column NKVDU{"NKVDU"};
inline constexpr Column NKPU{"NKPU"};

// ПУ-3, its service rows and month rows.
inline constexpr Column CKKZL{"CKKZL"};
inline constexpr Column CNDOG{"CNDOG"};
inline constexpr Column DDOG{"DDOG"};
inline constexpr Column DNPRAB{"DNPRAB"};
inline constexpr Column DNKRAB{"DNKRAB"};
inline constexpr Column KOKPD{"KOKPD"};
inline constexpr Column KVD{"KVD"};
inline constexpr Column POKAZ{"POKAZ"};
inline constexpr Column RDN{"RDN"};
inline constexpr Column MON{"MON"};
inline constexpr Column MONTH{"MONTH"};
inline constexpr Column VYPLAT{"VYPLAT"};
inline constexpr Column BOLNICH{"BOLNICH"};
inline constexpr Column STVZNOS{"STVZNOS"};

// Keys, links and stamps of documents, rows and packs.
inline constexpr Column IPU{"IPU"};
inline constexpr Column IPU2{"IPU2"};
inline constexpr Column IPU3{"IPU3"};
inline constexpr Column IPACH{"IPACH"};
inline constexpr Column DCREATE{"DCREATE"};
inline constexpr Column DEDIT{"DEDIT"};

// Packs: the archive's packs, and the pack a working document was put in.
inline constexpr Column GODPACH{"GODPACH"};
inline constexpr Column NOMPACH{"NOMPACH"};
inline constexpr Column TYPD{"TYPD"};

// The payer.
inline constexpr Column NKPL{"NKPL"};
inline constexpr Column NKODUNN{"NKODUNN"};
inline constexpr Column CNPL{"CNPL"};
inline constexpr Column NPACH{"NPACH"};
inline constexpr Column SNPACH{"SNPACH"};
inline constexpr Column TELOK{"TELOK"};
inline constexpr Column TELB{"TELB"};
inline constexpr Column PERCENT{"PERCENT"};

// The register of persons.
inline constexpr Column DUVL{"DUVL"};

// The activity kinds.
inline constexpr Column NAMEVD{"NAMEVD"};
inline constexpr Column DPSW{"DPSW"};

// The pack files written: the number naming a file, whose documents stand
// in it, where it stands, and the size and digest of what it held.
inline constexpr Column NFILE{"NFILE"};
inline constexpr Column COWNER{"COWNER"};
inline constexpr Column NOWNER{"NOWNER"};
inline constexpr Column CSTATE{"CSTATE"};
inline constexpr Column NSIZE{"NSIZE"};
inline constexpr Column CDIGEST{"CDIGEST"};

}  // namespace col
}  // namespace ambrel::tables
