// The pack writer: turns the documents of the current view (the working
// set, or the archive's current pack) into pack files in the folder "EZUL"
// of the data folder. Everything to be written is read and its values
// judged first, so that a value that would break a file stops the writer
// before any file exists. Each pack is numbered from the payer's counter
// (or, in the archive, carries its pack's stored number), written whole
// (file_output/whole_file.h), its name put on the disk with the folder,
// and then its working-set documents are marked as packed ("D", the
// pack's number and year), all of them in one transaction, and only then
// is the counter moved past its number and the pack counted and recorded
// for the archive mover. A pack whose folder, marks or counter fail leaves
// no file and its number free (its documents get back what they held), so
// that a file stays in the folder only while its documents are recorded as
// packed in it; packs completed before it stay as they are. A number that
// packed working-set documents carry is never given to a new pack, nor to
// a part of an archived pack, unless those documents are written again, so
// a counter left behind by a writer stopped half-way costs nothing.
// Before the first pack is saved, the files of the packs that its
// documents were written in before (a move cut short or declined) leave
// the folder, so that no document stands in two files
// (superseded_packs.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data_module/data_module.h"
#include "dataset/status.h"
#include "pack_layout.h"

namespace ambrel::pack_writer {

struct FormChoice {
    bool pu1 = true, pu2 = true, pu3 = true;
    bool includes(Form form) const { return form == Form::PU1 ? pu1 : form == Form::PU2 ? pu2 : pu3; }
};

// An entry of the pack registry: a pack written from the working set, for
// the archive mover.
struct RegisteredPack {
    std::string year;  // four digits, from the clock when the file was written
    int number = 0;    // the pack's number, as its documents carry it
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
};

struct Generation {
    std::vector<WrittenPack> packs;  // in writing order: ПУ-1, ПУ-2, ПУ-3
    PackRegistry registry;           // the packs written from the working set
    dataset::Status failure;         // what ended the writer early; packs written before stay
};

// Writes the packs of the chosen forms. In the working set the counter is
// started when empty, moved past archived numbers and advanced after each
// saved pack. In the archive the files carry the current pack's number and
// nothing is marked; a pack too big for one file goes on in further files
// numbered from the counter, so that no part replaces another, nor the
// file of packed working-set documents.
Generation generateElectronicDocuments(data_module::DataModule& data, FormChoice forms,
                                       const RegisterHooks& hooks = {});

// The folder of the pack files.
std::filesystem::path packFolder(const std::filesystem::path& dataFolder);

// What puts the pack folder's entries on the disk: fileio::syncToDisk
// unless a test puts its own in its place, to see when it is called or to
// make it fail (false, with errno telling why); empty puts it back.
using FolderSync = std::function<bool(const std::filesystem::path& folder)>;
void setFolderSync(FolderSync sync);

// Switches off and clears the filters of the three document views (quick
// search and query), so that the checks and the writer see the same
// documents.
dataset::Status clearDocumentFilters(tables::TableSet& tables);

}  // namespace ambrel::pack_writer
