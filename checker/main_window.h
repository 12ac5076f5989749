// The checking program's main window: the opened document as text, the
// whole-file check, the list of its errors and warnings, and the way from a
// chosen error to its line and field.
#pragma once

#include "document_file.h"
#include "error_rows.h"
#include "field_access.h"
#include "form_source.h"
#include "work_folder.h"

#include <QFutureWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStringListModel;

namespace Ui {
class MainWindow;
}

namespace veskor {
namespace frames {
class RecordFormView;
}

class AboutDialog;
class HelpWindow;
class ParamDialog;
struct ReportsPut;

// The library's whole-file check: file name and report folder in, errors +
// warnings / 100000 or a negative failure code out.
using CheckFunction = std::function<double(const char* fileName, const char* folder)>;

struct MainWindowOptions {
    // The settings file and the check's report files go here; the window's
    // own files ("file.tmp", what the check writes) go into a folder of its
    // own inside it (work_folder.h).
    QString dataFolder;
    QString settingsFile;
    QStringList arguments;   // the command line, the program's own name left out
    CheckFunction checkFile; // the library's check unless a test puts its own
};

// The main window answers the record forms for the document it shows.
class MainWindow : public QMainWindow, public frames::FormSource {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window in front, restored when it was minimised; a second
    // start of the program asks for this.
    void bringToFront();

    QString sourceFileName() const { return sourceFileName_; }

    int lineCount() const;

    // The loaded document, as the record forms read it.
    const frames::RecordRuns& records() const override { return records_; }
    QString lineText(int lineIndex) const override;
    QString field(int lineIndex, int field, FieldMode mode) const override;
    QString formatVersion() const override { return formatVersion_; }
    QSet<int> lineErrorFields(int lineIndex) const override;
    bool hasError(int field, int line) const override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LoadOutcome { Loaded, Failed, Unreadable };
    // What a file is read for: opened by the user, or read again because it
    // changed on disk before its check, or its printout or save.
    enum class Reading { Open, BeforeCheck, BeforeOutput };

    void openFile();
    void readFile(const QString& fileName, Reading purpose);
    void startLoading(const QString& fileName);
    void loadingEnded();
    void takeRead(const QString& fileName, LoadedDocument document);
    void stopLoading();
    void showLoading(bool busy);
    void takeFile(const QString& fileName, LoadedDocument document);
    LoadOutcome takeDocument(const QString& fileName, LoadedDocument document);
    void forgetDocument();
    bool changedOnDisk() const;
    void saveFile();
    bool copyAtHand(const QString& target);
    bool copyReadAgain(const QString& target);
    void tellNotSaved(const QString& target, const QString& why);
    void runCheck();
    void checkDocument();
    void printPack();
    void gotoError(int row);
    void revealError();
    bool entersErrorList(Qt::FocusReason reason) const;
    void showRecordForm();
    void showParams();
    void tellUnreadableSettings(const QString& why);
    void rememberFolder(const QString& folder);
    void applyToolBarLook(bool flat);
    void showErrorRows(const QStringList& rows);
    void selectLineStart(int line);
    void clearFieldDisplay();
    void showCaretPosition();
    void setOutputEnabled(bool enabled);
    void tellReportsNotPut(const ReportsPut& put);
    void message(int icon, const QString& caption, const QString& text);
    QString copyPath() const;
    QString workFolderFailure(int error) const;
    template <class F>
    void command(F&& action);

    std::unique_ptr<Ui::MainWindow> ui_;
    MainWindowOptions options_;
    WorkFolder workFolder_;
    QFileDialog* openDialog_;
    QFileDialog* saveDialog_;
    ParamDialog* paramDialog_;
    AboutDialog* aboutDialog_;
    HelpWindow* helpWindow_;
    frames::RecordFormView* recordForms_;
    QScrollArea* formScroller_;
    // The widget that has the focus, as last told: while another one takes
    // the focus, the one that gives it.
    QPointer<QWidget> focused_;
    QMetaObject::Connection focusWatch_;
    QLabel* caretPanel_;
    QLabel* fieldPanel_;
    QStringListModel* errorList_;
    QProgressBar* loadProgress_;
    // The file being read beside the window, and its name.
    QFutureWatcher<LoadedDocument>* loading_;
    QString loadingFile_;
    Reading reading_ = Reading::Open;
    bool busy_ = false;

    QString sourceFileName_;
    QString copyFolder_;  // the working folder that the copy of the file shown went into
    std::optional<FileIdentity> identity_;  // the file shown, as it was before it was read
    QString shortFileName_;
    QString formatVersion_ = QStringLiteral("1.3");
    frames::RecordRuns records_;
    QStringList errorRows_;
    ErrorIndex errorIndex_;
    bool laidOut_ = false;
    bool settingsUnreadableTold_ = false;
    bool settingsUnwritableTold_ = false;  // by the folder remembered after an open
};

}  // namespace veskor
