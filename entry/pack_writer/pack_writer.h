// The pack writer: turns the documents of the current view (the working
// set, or the archive's current pack) into pack files in the folder "EZUL"
// of the data folder. Everything to be written is read and its values
// judged first, so that a value that would break a file stops the writer
// before any file exists, and the folder is tried before anything changes.
// The packs of a document too long for one pack, and all the files of an
// archived pack, are written as one: each file whole, hidden beside its
// name, put on the disk with its folder; then the working-set documents
// are marked as packed ("D", the number of their first pack and its year)
// in one transaction, which makes the record of their files, made before
// anything was written, count; only then do the files take their names,
// the counter move past their numbers and the packs get counted and
// recorded for the archive mover. Packs whose folder, marks, names or counter fail leave no
// file and their numbers free (their documents get back what they held),
// so that a file stands in the folder only while its documents are
// recorded as packed in it; packs completed before stay as they are.
//
// Every number in use is known from the tables, the record of pack files
// and the folder itself (pack_files.h), and none is given to a new pack or
// to a further part of an archived one; no file there is written over but
// an archived pack's own. Documents written again leave their earlier
// packs first: their marks are cleared and the files of those packs
// removed before anything is written, so that no document stands in two
// files and no mark names a file that is gone or does not hold its
// document. An archived pack written again keeps its earlier files until
// all of its new ones are written and recorded, with what the register
// takes of them, in one transaction; its own file is then written over,
// the others go. A failure before that, or a kill, leaves its files as
// they were once the next forming or start has tidied.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data_module/data_module.h"
#include "dataset/status.h"
#include "pack_files.h"
#include "pack_layout.h"

namespace ambrel::pack_writer {

struct FormChoice {
    bool pu1 = true, pu2 = true, pu3 = true;
    bool includes(Form form) const { return form == Form::PU1 ? pu1 : form == Form::PU2 ? pu2 : pu3; }
};

// An entry of the pack registry: a pack written from the working set, for
// the archive mover; a document continued in further packs takes them with
// it.
struct RegisteredPack {
    std::string year;  // four digits, from the clock when the file was written
    int number = 0;    // the number of its first pack, as its documents carry it
    Form form = Form::PU1;
    // The registry's text: year, number in plain digits, form digit.
    std::string text() const { return year + std::to_string(number) + std::to_string(formDigit(form)); }
};
using PackRegistry = std::vector<RegisteredPack>;

struct WrittenPack {
    std::string fileName;    // "00017.txt"
    std::string statistics;  // its statistics line
};

// The register of insured persons follows what is written: a ПУ-1 document
// (rule R for a registration, C for a change) and each movement row of a
// ПУ-2 (rule M), in the working set and in the archive alike. Called once
// the pack holding them is saved; a hook left empty does nothing.
struct RegisterHooks {
    std::function<dataset::Status(const dataset::RowRef& document)> pu1Written;
    std::function<dataset::Status(const dataset::RowRef& movement)> movementWritten;
    // The table the hooks write: an archived pack's files are recorded in
    // one transaction with it.
    dataset::Table* table = nullptr;
};

struct Generation {
    std::vector<WrittenPack> packs;  // in writing order: ПУ-1, ПУ-2, ПУ-3
    PackRegistry registry;           // the packs written from the working set
    dataset::Status failure;         // what ended the writer early; packs written before stay
    std::string told;                // files of the pack folder left as they are, and why
};

// The documents the control pass found erroneous, by form in the order of
// kForms, which are not written: the archive keeps no status to tell them
// by (the working set's carry "E").
struct ErroneousDocuments {
    std::array<std::set<std::int64_t>, kForms.size()> byForm;
};

// Writes the packs of the chosen forms. In the working set the counter is
// started when empty, moved past the numbers in use and advanced after
// each saved pack. In the archive the files carry the current pack's
// number and nothing is marked; a pack too big for one file goes on in
// further files under numbers not in use, and the counter stays.
Generation generateElectronicDocuments(data_module::DataModule& data, FormChoice forms,
                                       const RegisterHooks& hooks = {}, const ErroneousDocuments& erroneous = {});

// Switches off and clears the filters of the three document views (quick
// search and query), so that the checks and the writer see the same
// documents.
dataset::Status clearDocumentFilters(tables::TableSet& tables);

}  // namespace ambrel::pack_writer
