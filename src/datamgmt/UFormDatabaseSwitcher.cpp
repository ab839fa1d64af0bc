/*
 * Moves the running application to another database, either the preconfigured data source or a
 * file picked from a folder tree and a grid, and on request stores the change in the INI file. The
 * tree decides what the grid lists, a click in the grid fills the path edit, and Connect reads its
 * target from that edit. A switch checks the target first, then drops the old connection with the
 * objects that depend on it, connects, and has the host activate its panel and pages again.
 * FSelectionChanged records that the user really chose something, and FProcessingClose tells the
 * Close button from the window's own close.
 */
#include "datamgmt/UFormDatabaseSwitcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>

#include "datamgmt/UDataMgmtForm.h"
#include "framework/UApplication.h"
#include "framework/UArrayManager.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniObject.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace fs = std::filesystem;

namespace {

// The file with index n sits in row n / 5, column n % 5. Five columns of 106 pixels make 530, to
// which the grid's fixed width adds its frame and 20 pixels.
constexpr int kColumns = 5;
constexpr int kColumnWidth = 106;
constexpr int kRowHeight = 70;

// An exception while reading counts as an empty value, so callers test for empty and need no
// handler of their own.
std::string IniValue(const char* aKey) {
  try {
    return TIniObject::Instance().getValue(aKey);
  } catch (const std::exception&) {
    return {};
  }
}

// Paths are compared as text in this window, so both sides need the same separator: "data\a.db3"
// becomes "data/a.db3".
std::string Slashed(std::string aPath) {
  std::replace(aPath.begin(), aPath.end(), '\\', '/');
  return aPath;
}

// Relative paths are resolved against the current folder of the process, so it is set back
// whenever this window goes away. The error code is ignored on purpose of the call's form: with it
// a failure does not throw, which matters in hideEvent.
void ProgramFolderCurrent() {
  std::error_code ec;
  fs::current_path(platform::ProgramFolder(), ec);
}

// A plain message box with the text of an error.
void ShowErrorText(const std::exception& aError) { ShowInformation(QString::fromUtf8(aError.what())); }

// The picture above the file name in each cell.
class TPictureAboveName : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    // The base call comes first because it fills the option from the model, the decoration size
    // included, and would otherwise undo the settings below.
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    aOption->decorationPosition = QStyleOptionViewItem::Top;
    aOption->decorationAlignment = Qt::AlignHCenter;
    aOption->displayAlignment = Qt::AlignHCenter | Qt::AlignBottom;
    aOption->decorationSize = QSize(40, 40);
    aOption->textElideMode = Qt::ElideMiddle;
  }
};

}  // namespace

TFormDatabaseSwitcher::TFormDatabaseSwitcher(IDatabaseSwitcherHost& aHost, QWidget* aParent)
    : QDialog(aParent), FHost(aHost) {
  setObjectName("FormDatabaseSwitcher");
  setWindowTitle("Connect to database");
  setModal(true);
  // FormCreate writes to the controls, so they have to be built before it runs.
  BuildControls();
  FormCreate();
}

TFormDatabaseSwitcher::~TFormDatabaseSwitcher() { ClearGrid(); }

void TFormDatabaseSwitcher::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGridLayout;
  RadioBtnDsn = new QRadioButton("Preconfigured database:", this);
  RadioBtnDsn->setObjectName("RadioBtnDsn");
  JvPanelDpsSelection = new QWidget(this);
  JvPanelDpsSelection->setObjectName("JvPanelDpsSelection");
  auto* dsnLayout = new QHBoxLayout(JvPanelDpsSelection);
  dsnLayout->setContentsMargins(0, 0, 0, 0);
  LblDsn = new QLabel(JvPanelDpsSelection);
  LblDsn->setObjectName("LblDsn");
  LblDsn->setFrameShape(QFrame::StyledPanel);
  LblDsn->setAutoFillBackground(true);
  LblDsn->setMinimumWidth(300);
  LblDsn->setContentsMargins(4, 2, 4, 2);
  dsnLayout->addWidget(LblDsn, 1);
  RadioBtnFile = new QRadioButton("File-based database:", this);
  RadioBtnFile->setObjectName("RadioBtnFile");
  EdtSelectedDbFile = new QLineEdit(this);
  EdtSelectedDbFile->setObjectName("EdtSelectedDbFile");
  EdtSelectedDbFile->setToolTip("The database file; a typed path of a file or folder is taken with Enter");
  options->addWidget(RadioBtnDsn, 0, 0);
  options->addWidget(JvPanelDpsSelection, 0, 1);
  options->addWidget(RadioBtnFile, 1, 0);
  options->addWidget(EdtSelectedDbFile, 1, 1);
  options->setColumnStretch(1, 1);
  layout->addLayout(options);

  JvPanelFileSelection = new QWidget(this);
  JvPanelFileSelection->setObjectName("JvPanelFileSelection");
  auto* files = new QHBoxLayout(JvPanelFileSelection);
  files->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  JvDirectoryListBox = new QTreeView(JvPanelFileSelection);
  JvDirectoryListBox->setObjectName("JvDirectoryListBox");
  // The view must exist before this call, and the header settings below must follow it: without a
  // model the header has no column 0 to set.
  MakeFolderModel();
  JvDirectoryListBox->setHeaderHidden(true);
  // Deep folders scroll sideways rather than lose the ends of their names.
  JvDirectoryListBox->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  JvDirectoryListBox->header()->setStretchLastSection(false);
  JvDirectoryListBox->setMinimumWidth(230);
  CbDbFileType = new QComboBox(JvPanelFileSelection);
  CbDbFileType->setObjectName("CbDbFileType");
  CbDbFileType->view()->setMinimumWidth(200);
  ChkShowDPSs = new QCheckBox("Also show ODBC data sources", JvPanelFileSelection);
  ChkShowDPSs->setObjectName("ChkShowDPSs");
  BtnRefreshFolders = new QPushButton("Refresh folders", JvPanelFileSelection);
  BtnRefreshFolders->setObjectName("BtnRefreshFolders");
  BtnRefreshFolders->setToolTip("Show the folders as they are now (the list stays still while it is open)");
  left->addWidget(JvDirectoryListBox, 1);
  left->addWidget(BtnRefreshFolders, 0, Qt::AlignLeft);
  left->addWidget(CbDbFileType);
  left->addWidget(ChkShowDPSs);
  AdvStringGrid = new QTableWidget(JvPanelFileSelection);
  AdvStringGrid->setObjectName("AdvStringGrid");
  AdvStringGrid->setColumnCount(kColumns);
  AdvStringGrid->horizontalHeader()->hide();
  AdvStringGrid->verticalHeader()->hide();
  AdvStringGrid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  AdvStringGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  AdvStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AdvStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not take ownership of its delegate, so the grid is made its parent and deletes it.
  AdvStringGrid->setItemDelegate(new TPictureAboveName(AdvStringGrid));
  AdvStringGrid->setIconSize(QSize(40, 40));
  // Five columns and room for the vertical scroll bar.
  AdvStringGrid->setFixedWidth(kColumns * kColumnWidth + 2 * AdvStringGrid->frameWidth() + 20);
  AdvStringGrid->setMinimumHeight(3 * kRowHeight);
  AdvStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdvStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  files->addLayout(left, 1);
  files->addWidget(AdvStringGrid);
  layout->addWidget(JvPanelFileSelection, 1);

  auto* buttons = new QHBoxLayout;
  BitBtnSwitch = new QPushButton("&Switch", this);
  BitBtnSwitch->setObjectName("BitBtnSwitch");
  ChkSaveToInifile = new QCheckBox("Save database change to inifile", this);
  ChkSaveToInifile->setObjectName("ChkSaveToInifile");
  BitBtnOk = new QPushButton("Close", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  buttons->addWidget(BitBtnSwitch);
  buttons->addWidget(ChkSaveToInifile);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOk);
  layout->addLayout(buttons);

  // The signals clicked and activated come from the user only. Code can therefore tick a box or
  // select a file type, as FormShow and SelectEntryOfKind do, without running these handlers, and
  // must call RefillGrid or UpdateSelectionPanels itself where needed.
  ConnectGuarded(RadioBtnDsn, &QRadioButton::clicked, this, [this] { RadioBtnDsnClick(); });
  ConnectGuarded(RadioBtnFile, &QRadioButton::clicked, this, [this] { RadioBtnFileClick(); });
  ConnectGuarded(CbDbFileType, &QComboBox::activated, this, [this] { CbDbFileTypeChange(); });
  ConnectGuarded(ChkShowDPSs, &QCheckBox::clicked, this, [this] { RefillGrid(); });
  ConnectGuarded(BtnRefreshFolders, &QPushButton::clicked, this, [this] { RefreshFolders(); });
  ConnectGuarded(EdtSelectedDbFile, &QLineEdit::returnPressed, this, [this] { TakeTypedPath(); });
  ConnectGuarded(AdvStringGrid, &QTableWidget::cellClicked, this,
                 [this](int aRow, int aCol) { AdvStringGridClickCell(aRow, aCol); });
  ConnectGuarded(BitBtnSwitch, &QPushButton::clicked, this, [this] { BitBtnSwitchClick(); });
  ConnectGuarded(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  resize(900, 560);
}

// The folder list does not follow the file system while it is open, so that no row moves under
// the mouse when other programs make or remove folders; it is read anew when the window shows
// and on request.
void TFormDatabaseSwitcher::MakeFolderModel() {
  QFileSystemModel* former = FFolders;
  FFolders = new QFileSystemModel(this);
  // The option has to be set before setRootPath, which starts the reading of folders.
  FFolders->setOption(QFileSystemModel::DontWatchForChanges);
  // No flag for files is given, so the tree holds folders and drives only; the files appear in the
  // grid.
  FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FFolders->setRootPath("/");
  JvDirectoryListBox->setModel(FFolders);
  // The former model goes only after the view has taken the new one, so the view never refers to a
  // deleted model.
  delete former;
  for (int c = 1; c < FFolders->columnCount(); ++c) JvDirectoryListBox->hideColumn(c);
  // setModel gives the view a new selection model, so this connection has to be made again for
  // each folder model.
  ConnectGuarded(JvDirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
                 [this] { RefillGrid(); });
  // The folders load in the background: the open folder is brought into view once they are there.
  ConnectGuarded(FFolders, &QFileSystemModel::directoryLoaded, this, [this] {
    const QModelIndex current = JvDirectoryListBox->currentIndex();
    if (current.isValid()) JvDirectoryListBox->scrollTo(current, QAbstractItemView::PositionAtCenter);
  });
}

void TFormDatabaseSwitcher::RefreshFolders() {
  // Folder and file are read before the model is replaced, because the new model starts without a
  // current row and SelectedFolderPath would then be empty.
  const QString folder = SelectedFolderPath();
  const QString file = EdtSelectedDbFile->text();
  MakeFolderModel();
  if (!folder.isEmpty()) OpenFolder(folder);
  // OpenFolder has refilled the grid and thereby lost the marked cell, so the file is marked again
  // by its bare name: "data/a.db3" is sought as "a.db3".
  SelectGridFile(QString::fromStdString(fs::path(file.toStdString()).filename().string()));
}

// A typed path: a folder opens in the list, a file is chosen as a click on it would.
void TFormDatabaseSwitcher::TakeTypedPath() {
  const std::string typed = Slashed(EdtSelectedDbFile->text().trimmed().toStdString());
  // The mark of a typed text is taken off at once. BitBtnSwitchClick uses it to find a path that
  // was typed but not yet confirmed with Enter.
  EdtSelectedDbFile->setModified(false);
  if (typed.empty()) return;
  const fs::path path = fs::absolute(ConfiguredPath(typed));
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    // The normal form resolves dots in the path, so that "data/x/../y" opens the folder "data/y".
    OpenFolder(QString::fromStdString(path.lexically_normal().string()));
    // A folder is not yet a database: until a file is chosen, the switch asks for a click.
    FSelectionChanged = false;
  } else if (fs::is_regular_file(path, ec)) {
    ShowFileOf(path.string());
    FSelectionChanged = true;
  } else {
    ShowWarning("File or folder " + QString::fromStdString(typed) + " not found!");
  }
}

void TFormDatabaseSwitcher::FormCreate() {
  FSelectionChanged = false;
  FDatabaseChanged = false;
  LblDsn->setText(QString::fromStdString(IniValue("DbxProviderStr")));
  SetFileSelectionEnabled(false);
  bool useDps = false;
  // Without a usable broker the exception leaves useDps false, and the window starts with the file
  // option.
  try {
    useDps = TDatabaseBroker::Instance().UseDps();
  } catch (const std::exception&) {
  }
  (useDps ? RadioBtnDsn : RadioBtnFile)->setChecked(true);
  // The drivers are looked up once per window object; RadioBtnFileClick uses the results to judge
  // whether the list of file types is complete.
  FAceInstalled = IsDriverInstalled(TFileBasedDbSystem::fdAccess);
  FSqlt3Installed = IsDriverInstalled(TFileBasedDbSystem::fdSqlite);
  FFirebirdInstalled = IsDriverInstalled(TFileBasedDbSystem::fdFirebird);
  for (const std::string& entry : FileTypeEntries()) CbDbFileType->addItem(QString::fromStdString(entry));
}

void TFormDatabaseSwitcher::SetFileSelectionEnabled(bool aEnabled) {
  FFileSelectionEnabled = aEnabled;
  EdtSelectedDbFile->setEnabled(aEnabled);
}

// --- showing -----------------------------------------------------------------------------------

void TFormDatabaseSwitcher::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  RunGuarded(this, [this] { FormShow(); });
}

void TFormDatabaseSwitcher::hideEvent(QHideEvent* aEvent) {
  QDialog::hideEvent(aEvent);
  ProgramFolderCurrent();
}

void TFormDatabaseSwitcher::FormShow() {
  // The model does not watch the file system, so each later showing needs a new one. At the first
  // showing the one from BuildControls is still fresh.
  if (FShownBefore) MakeFolderModel();
  FShownBefore = true;
  // The last close left this set. If it stayed so, done would skip CloseWithoutSaving when the
  // user closes with Escape.
  FProcessingClose = false;
  FSelectionChanged = false;
  FModalResult = 0;
  // Saving is offered only after a switch has succeeded, so each showing starts with the box off
  // and disabled.
  ChkSaveToInifile->setChecked(false);
  ChkSaveToInifile->setEnabled(false);
  TDatabaseBroker* broker = nullptr;
  try {
    broker = &TDatabaseBroker::Instance();
  } catch (const std::exception&) {
  }
  // With no broker, or with one connected through a data source, the connection gives no file to
  // show, so the one named in the INI file is proposed.
  if (broker == nullptr || broker->UseDps()) {
    const std::string file = IniValue("DbQualifier");
    if (!file.empty()) {
      // The kind has to be set before the path is shown, because ShowFileOf refills the grid with
      // files of the kind held in FFileBasedDbSystem.
      SelectEntryOfKind(KindOfDbmsName(IniValue("TempDbms")));
      ShowFileOf(file);
    } else {
      SelectEntryOfKind(TFileBasedDbSystem::fdSqlite);
      FInitialised = true;
      const fs::path folder = fs::path(TSettingsBroker::GetCommonDocumentsFolder()) / "Moswick" / "data";
      OpenFolder(QString::fromStdString(folder.string()));
      // The grid can be read right away: RefillGrid lists the files itself and does not wait for
      // the tree, which loads in the background.
      for (const QString& name : GridFiles())
        if (name.endsWith(".db3", Qt::CaseInsensitive)) {
          // The first .db3 file is only a proposal. FSelectionChanged stays false, so the user
          // still has to click a file before switching.
          SelectGridFile(name);
          EdtSelectedDbFile->setText(QString::fromStdString((folder / name.toStdString()).string()));
          break;
        }
    }
  } else {
    SelectEntryOfKind(KindOfDbmsName(broker->DatabaseMgmtSystem()));
    ShowFileOf(broker->DataSourceName());
  }
  UpdateSelectionPanels();
}

void TFormDatabaseSwitcher::SelectEntryOfKind(TFileBasedDbSystem aKind) {
  for (int i = 0; i < CbDbFileType->count(); ++i)
    if (KindOfEntry(CbDbFileType->itemText(i).toStdString()) == aKind) {
      CbDbFileType->setCurrentIndex(i);
      break;
    }
  // The kind is stored even when the box has no entry for it; in that case the box keeps its
  // former entry.
  FFileBasedDbSystem = aKind;
  const bool access = aKind == TFileBasedDbSystem::fdAccess;
  // Data sources are listed for Access only. Unticking does not refill the grid, so the callers do
  // that afterwards, directly or through OpenFolder.
  if (!access) ChkShowDPSs->setChecked(false);
}

// The path in the edit, its folder in the folder list and its cell in the grid.
void TFormDatabaseSwitcher::ShowFileOf(const std::string& aPath) {
  const fs::path file = fs::absolute(ConfiguredPath(aPath));
  // setText also clears the modified mark of the edit, so a path shown by the program is not taken
  // for a typed one.
  EdtSelectedDbFile->setText(QString::fromStdString(file.string()));
  OpenFolder(QString::fromStdString(file.parent_path().string()));
  // This has to follow OpenFolder, which rebuilds the grid and would drop a cell marked earlier.
  SelectGridFile(QString::fromStdString(file.filename().string()));
}

// --- the folder list and the grid -------------------------------------------------------------

QString TFormDatabaseSwitcher::CurrentFolder() const { return SelectedFolderPath(); }

QString TFormDatabaseSwitcher::SelectedFolderPath() const {
  const QModelIndex index = JvDirectoryListBox->currentIndex();
  return index.isValid() ? FFolders->filePath(index) : QString();
}

void TFormDatabaseSwitcher::OpenFolder(const QString& aFolder) {
  const QModelIndex index = FFolders->index(aFolder);
  // For a folder the model does not know, tree and grid stay as they are.
  if (!index.isValid()) return;
  JvDirectoryListBox->setCurrentIndex(index);
  JvDirectoryListBox->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // The grid follows the folder also when it was the current one already.
  RefillGrid();
}

void TFormDatabaseSwitcher::ClearGrid() {
  AdvStringGrid->clearContents();
  AdvStringGrid->setRowCount(0);
}

void TFormDatabaseSwitcher::RefillGrid() {
  const QString folder = SelectedFolderPath();
  std::vector<std::string> names;
  if (!folder.isEmpty())
    names = ListDatabaseFiles(folder.toStdString(), FFileBasedDbSystem, ChkShowDPSs->isChecked());
  ClearGrid();
  // Seven names give 7 / 5 + 1 = 2 rows. Five names also give 2, the second one empty, and no
  // names give one empty row, so readers of the grid must expect cells without an item.
  AdvStringGrid->setRowCount(static_cast<int>(names.size()) / kColumns + 1);
  const fs::path images = platform::ProgramFolder() / "images";
  for (size_t n = 0; n < names.size(); ++n) {
    const QString name = QString::fromStdString(names[n]);
    // The names must have an extension: substr(1) drops its dot and would throw std::out_of_range
    // on an empty one.
    const std::string extension = fs::path(names[n]).extension().string().substr(1);
    std::string lower = extension;
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which plain char can have for letters outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto* item = new QTableWidgetItem(QIcon(QString::fromStdString((images / (lower + ".jpg")).string())), name);
    item->setToolTip(name);
    // The table takes ownership of the item. The name with index 7 goes to row 1, column 2.
    AdvStringGrid->setItem(static_cast<int>(n) / kColumns, static_cast<int>(n) % kColumns, item);
  }
}

QStringList TFormDatabaseSwitcher::GridFiles() const {
  QStringList names;
  // Reading row by row gives the names back in the order in which RefillGrid placed them.
  for (int r = 0; r < AdvStringGrid->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      if (const QTableWidgetItem* item = AdvStringGrid->item(r, c)) names << item->text();
  return names;
}

bool TFormDatabaseSwitcher::SelectGridFile(const QString& aFileName) {
  for (int r = 0; r < AdvStringGrid->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      if (const QTableWidgetItem* item = AdvStringGrid->item(r, c); item && item->text() == aFileName) {
        // Setting the cell by code does not emit cellClicked, so marking a file here neither
        // counts as the user's choice nor repeats the data-source warning.
        AdvStringGrid->setCurrentCell(r, c);
        return true;
      }
  return false;
}

void TFormDatabaseSwitcher::AdvStringGridClickCell(int aRow, int aCol) {
  FSelectionChanged = true;
  const QTableWidgetItem* item = AdvStringGrid->item(aRow, aCol);
  if (item == nullptr || item->text().isEmpty()) return;
  const std::string file = (fs::path(SelectedFolderPath().toStdString()) / item->text().toStdString()).string();
  // Access files may also be registered as ODBC data sources. The user is warned then, with a
  // stronger text if it is the preconfigured one, but the file is still taken.
  if (FFileBasedDbSystem == TFileBasedDbSystem::fdAccess) {
    std::string dsn;
    if (FindDsnForDbFile(file, dsn)) {
      const QString name = QString::fromStdString(dsn);
      ShowWarning(name == LblDsn->text()
                      ? "The selected file is the same file that has been registered as DSN " + name +
                            ", which is currently configured as the standard (= preconfigured) database for this "
                            "tool. Please make sure you don't inadvertently compromise the data integrity of this "
                            "database."
                      : "Selected file is registered as ODBC data source with DSN " + name +
                            " in the ODBC Data Source Administrator (32-bits). Please make sure you understand which "
                            "database you have selected. Otherwise you may inadvertently compromise the data "
                            "integrity of a dedicated database.");
    }
  }
  EdtSelectedDbFile->setText(QString::fromStdString(file));
}

void TFormDatabaseSwitcher::CbDbFileTypeChange() {
  // A file chosen before belongs to the former type, so a new click is required before the switch.
  FSelectionChanged = false;
  SelectEntryOfKind(KindOfEntry(CbDbFileType->currentText().toStdString()));
  // The panels read the kind that SelectEntryOfKind has just stored, to enable the data-source box
  // for Access only.
  UpdateSelectionPanels();
  RefillGrid();
}

// --- the two options ---------------------------------------------------------------------------

void TFormDatabaseSwitcher::RadioBtnDsnClick() {
  // A click on a radio button that is already on is signalled too, so the state is read rather
  // than assumed to have changed.
  if (!RadioBtnDsn->isChecked()) return;
  SetFileSelectionEnabled(false);
  FSelectionChanged = true;
  UpdateSelectionPanels();
}

void TFormDatabaseSwitcher::RadioBtnFileClick() {
  if (!RadioBtnFile->isChecked()) return;
  SetFileSelectionEnabled(true);
  FSelectionChanged = false;
  // Missing Access and Firebird drivers explain missing entries. Two entries and one such driver
  // absent add up to 3 and no message comes; two entries with both drivers present give 2, and the
  // warning is shown.
  const int unusable = (FAceInstalled ? 0 : 1) + (FFirebirdInstalled ? 0 : 1);
  if (CbDbFileType->count() + unusable != 3) GetUserMessage().setText("Not all database types are shown!", umtWarning);
  UpdateSelectionPanels();
}

// The part of the option not chosen is inert; the data-source name reads as an entry field while
// it can be chosen.
void TFormDatabaseSwitcher::UpdateSelectionPanels() {
  const bool file = RadioBtnFile->isChecked();
  JvPanelDpsSelection->setEnabled(!file);
  JvPanelFileSelection->setEnabled(file);
  EdtSelectedDbFile->setEnabled(file);
  QPalette palette = LblDsn->palette();
  palette.setColor(QPalette::Window, file ? palette.color(QPalette::Button) : palette.color(QPalette::Base));
  LblDsn->setPalette(palette);
  ChkShowDPSs->setEnabled(file && FFileBasedDbSystem == TFileBasedDbSystem::fdAccess);
}

// --- switching ---------------------------------------------------------------------------------

void TFormDatabaseSwitcher::BitBtnSwitchClick() {
  // The offer to save belongs to the last successful switch, so it is withdrawn before a new
  // attempt and comes back only if that succeeds.
  ChkSaveToInifile->setChecked(false);
  ChkSaveToInifile->setEnabled(false);
  try {
    const bool file = RadioBtnFile->isChecked();
    if (file) {
      // A path typed without Enter is taken now, which also sets FSelectionChanged if it names a
      // file.
      if (EdtSelectedDbFile->isModified()) TakeTypedPath();
      const std::string selected = Slashed(EdtSelectedDbFile->text().toStdString());
      if (!FSelectionChanged || selected.empty()) {
        ShowInformation("Please click on the file before trying to switch!");
        return;
      }
      TConnectionValues current;
      const bool connected = CurrentConnection(current);
      // For a data source, or without a connection, the current file stays empty, and the question
      // about reconnecting below is skipped.
      const std::string currentFile =
          connected && !current.UseDps ? Slashed(TDatabaseBroker::Instance().DataSourceName()) : "";
      // The text is compared first; IsSameFile then catches two spellings of one file, such as a
      // relative and a full path.
      const bool same = selected == currentFile || IsSameFile(ConfiguredPath(selected), ConfiguredPath(currentFile));
      if (!currentFile.empty() && same &&
          !AskYesNo("The application is already connected to the selected database. Do you want to reconnect?"))
        return;
    }
    if (Connect(this)) {
      FDatabaseChanged = true;
      FProcessingClose = false;
      ChkSaveToInifile->setEnabled(true);
    }
  } catch (const std::exception& e) {
    ShowErrorText(e);
  }
}

bool TFormDatabaseSwitcher::AskFirebirdLogin(TConnectionValues& aTarget) {
  TLoginRequest request;
  request.Caption = "Credentials are required to access the database";
  const std::string configured = IniValue("DbQualifier");
  // The stored login is filled in only if the target is the file named in the INI file, since it
  // belongs to that database alone.
  if (!configured.empty() && (Slashed(configured) == aTarget.Provider ||
                              IsSameFile(ConfiguredPath(configured), ConfiguredPath(aTarget.Provider)))) {
    request.Username = QString::fromStdString(IniValue("TempUsername"));
    request.Password = QString::fromStdString(IniValue("TempPassword"));
  }
  const std::optional<TLoginAnswer> answer = Dialogs().Login(request);
  // A cancelled login makes Connect return before it has disconnected anything.
  if (!answer) return false;
  aTarget.Username = answer->Username.toStdString();
  aTarget.Password = answer->Password.toStdString();
  return true;
}

// The connection values of the option chosen; the checks that need no disconnection and the
// Firebird login come before the old database is let go, so that a refusal changes nothing.
bool TFormDatabaseSwitcher::Connect(QObject*) {
  TConnectionValues target;
  try {
    if (RadioBtnDsn->isChecked()) {
      // The values are given by position: provider, user name, password, DBMS name, and true for a
      // data source.
      target = {IniValue("DbxProviderStr"), IniValue("Username"), IniValue("Password"), IniValue("Dbms"), true};
    } else {
      target.Provider = Slashed(EdtSelectedDbFile->text().toStdString());
      target.Dbms = DbmsNameOf(KindOfEntry(CbDbFileType->currentText().toStdString()));
      target.UseDps = false;
    }
    CheckConnectable(target);
    if (!target.UseDps && target.Dbms == "Firebird" && !AskFirebirdLogin(target)) return false;
  } catch (const std::exception& e) {
    ShowErrorText(e);
    return false;
  }
  TConnectionValues previous;
  // The former values have to be read before Disconnect, which makes the broker inactive;
  // ConnectTo needs them to go back after a failure.
  const bool hadConnection = CurrentConnection(previous);
  Disconnect(this);
  QApplication::processEvents();
  const bool result = ConnectTo(target, hadConnection ? &previous : nullptr);
  previous.Password.clear();
  return result;
}

bool TFormDatabaseSwitcher::ConnectTo(TConnectionValues& aTarget, const TConnectionValues* aPrevious) {
  try {
    FHost.ApplyLogWindowSetting();
    // The user name is kept beyond this call because BitBtnOkClick passes it to IniChanges when
    // the change is saved.
    FUsername = aTarget.Username;
    FPassword = aTarget.Password;
    ConnectOrRestore(aTarget, aPrevious);
    aTarget.Password.clear();
    TDatabaseBroker& broker = TDatabaseBroker::Instance();
    // The test needs an open connection, so it comes after connecting. A database that fails it
    // ends the program; there is no return to the former one.
    if (!broker.TestDatabase(TDatabaseBroker::StrToDbmsType(aTarget.Dbms))) {
      ShowError(
          "The database is NOT suitable for use with this application! It's unfortunate, but Korvana has to close "
          "now.");
      FHost.PrepareProgramEnd();
      RequestProgramEnd();
      return false;
    }
    // A file the program cannot write would fail at the first save: the switch says so now.
    const fs::path file = aTarget.UseDps ? fs::path() : ConfiguredPath(aTarget.Provider);
    if (!aTarget.UseDps && aTarget.Dbms != "Firebird" && !IsWritableDatabaseFile(file))
      ShowWarning("The database can be read, but the file " + QString::fromStdString(file.string()) +
                  " cannot be written: saving models, imports and other changes to it will fail.");
    else
      ShowInformation("The database is suitable for use with this application.");
    FHost.ActivatePanel();
    // Disconnect has freed this instance, so it is requested again between the panel and the
    // pages.
    TArrayManager::Instance();
    FHost.ActivatePages();
    // These three record what is really connected. The INI file is written from them and not from
    // the controls, which the user may change again before closing.
    FConnectedPreconfigured = aTarget.UseDps;
    FConnectedFile = aTarget.UseDps ? std::string() : aTarget.Provider;
    FConnectedKind = KindOfDbmsName(aTarget.Dbms);
    return true;
  } catch (const std::exception& e) {
    aTarget.Password.clear();
    FPassword.clear();
    ShowErrorText(e);
    // Back on the former database (when it could be had again), the panel shows it once more.
    try {
      // The call throws if there is no broker, and the panel and pages are then left alone. The
      // result is false even when the former database is back.
      TDatabaseBroker::Instance();
      FHost.ActivatePanel();
      TArrayManager::Instance();
      FHost.ActivatePages();
    } catch (const std::exception&) {
    }
    return false;
  }
}

// The broker is made inactive whatever the pages did, so that the next connection is the new one.
void TFormDatabaseSwitcher::Disconnect(QObject*) {
  // Each stage has its own handler, so an error in the pages does not keep the shared instances
  // from being freed, nor the broker from being made inactive.
  try {
    FHost.DisconnectPages();
  } catch (const std::exception& e) {
    ShowErrorText(e);
  }
  try {
    // The instances that work with the database are freed while the broker is still active; it is
    // made inactive last.
    TDataMgmtForm::FreeInstance();
    TSettingsManager::FreeInstance();
    TArrayManager::FreeInstance();
    QApplication::processEvents();
  } catch (const std::exception& e) {
    ShowErrorText(e);
  }
  try {
    TDatabaseBroker::Instance().InActivate();
  } catch (const std::exception&) {
    // No active broker: nothing to close.
  }
}

// --- closing -----------------------------------------------------------------------------------

void TFormDatabaseSwitcher::BitBtnOkClick() {
  bool saved = false;
  if (DatabaseChanged() && ChkSaveToInifile->isChecked()) {
    const TStringList lines = IniChanges(FConnectedPreconfigured, FConnectedFile, FConnectedKind, FUsername);
    try {
      saved = TIniObject::Instance().updateFile(&lines);
    } catch (const std::exception&) {
      saved = false;  // reported by the INI object
    }
    if (saved) {
      GetUserMessage().setText("Change was saved to inifile", umtInfo);
      // The stored choices of the preference file belong to the former database.
      try {
        TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
        if (cookie.HasFile()) cookie.resetFile();
      } catch (const std::exception&) {
      }
    }
  }
  // The window reports Accepted only if the INI file was written; a switch that was not saved
  // counts as Rejected.
  FModalResult = saved ? QDialog::Accepted : QDialog::Rejected;
  // The result must be set before this call, which reads it to decide whether to mention the
  // unsaved change.
  if (!saved) CloseWithoutSaving();
  // done is called below and would run CloseWithoutSaving a second time if this were not set.
  FProcessingClose = true;
  ProgramFolderCurrent();
  done(FModalResult);
}

void TFormDatabaseSwitcher::CloseWithoutSaving() {
  // The message comes only if a switch took place; closing an unused window stays silent.
  if (FDatabaseChanged && FModalResult == QDialog::Rejected)
    GetUserMessage().setText("You changed the database, but this change was not saved to the inifile.", umtInfo);
  FProcessingClose = true;
  ProgramFolderCurrent();
}

// The window's own close (its close button, Escape) closes without saving.
void TFormDatabaseSwitcher::done(int aResult) {
  if (!FProcessingClose) {
    FModalResult = QDialog::Rejected;
    CloseWithoutSaving();
  }
  // Both ways of closing pass through here, so the password is dropped whether or not the change
  // was saved.
  FPassword.clear();
  QDialog::done(aResult);
}
