// The window of the packs that "Формирование электронных документов" wrote:
// how many, the documents (and ПУ-2 movement rows) by form and type, and
// the pack files; choosing a file shows its pack alone, "ВСЕГО" all packs.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "pack_writer/pack_writer.h"

namespace Ui {
class FormedPacksWindow;
}

namespace ambrel::dialogs {

class FormedPacksWindow : public QDialog {
    Q_OBJECT
public:
    explicit FormedPacksWindow(QWidget* parent = nullptr);
    ~FormedPacksWindow() override;

    // Before a generation: no pack, every count 0, the list "ВСЕГО" alone.
    void reset();
    // A pack whose file was saved.
    void addPack(const pack_writer::WrittenPack& pack);
    // "ВСЕГО" chosen: the counts of all packs.
    void showTotals();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void entryChosen(int row);
    void showPackStats(int index);

    std::unique_ptr<Ui::FormedPacksWindow> ui_;
    std::vector<std::string> packList_;  // the statistics line of each pack, in writing order
};

}  // namespace ambrel::dialogs
