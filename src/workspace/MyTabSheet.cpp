#include "MyTabSheet.h"

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "dictionary/EditorPopupTableList.h"
#include "dictionary/ThreadUpdateDictionary.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "execution/GridList.h"
#include "execution/UserDataSource.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "project/Project.h"
#include "project/QueryTreeModel.h"
#include "settings/FontSettings.h"
#include "settings/ProgramSettings.h"
#include "widgets/CollapsibleSplitter.h"
#include "widgets/StatusHeader.h"
#include "workspace/BindFrame.h"
#include "workspace/Editor.h"
#include "workspace/PC.h"
#include "workspace/PinnedResult.h"


#include <QKeyEvent>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int DefaultBindPanelWidth = 185;
// The result area, when open, keeps room for its navigator and a few rows.
constexpr int MinimumResultHeight = 90;
}

TMyTabSheet::TMyTabSheet(TPC* container)
    : QWidget(container), Container(container)
{
    DictionaryDone = false;
    ReportConnectionLoss = false;
    PopupTimer = new QTimer(this);
    PopupTimer->setSingleShot(true);
    connect(PopupTimer, &QTimer::timeout, this, &TMyTabSheet::PopupTimerTick);

    const bool isPreview = container->count() == 0;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ResultSplitter = new TCollapsibleSplitter(Qt::Vertical, 1, this);
    layout->addWidget(ResultSplitter);

    // The result area takes the height last remembered for the preview's result area.
    int resultHeight = ProgramSettings.GridHeight;
    if (!isPreview) {
        TCollapsibleSplitter* previewSplitter = container->Sheet(0)->ResultSplitter;
        const bool wasCollapsed = previewSplitter->IsCollapsed();
        previewSplitter->Open();
        resultHeight = previewSplitter->ControlledSize();
        if (wasCollapsed)
            previewSplitter->Collapse();
    }

    BindSplitter = new TCollapsibleSplitter(Qt::Horizontal, 1, ResultSplitter);
    EditorPanel = new QWidget(BindSplitter);
    BindPanel = new QWidget(BindSplitter);
    BindSplitter->addWidget(EditorPanel);
    BindSplitter->addWidget(BindPanel);
    BindSplitter->SetControlledSize(DefaultBindPanelWidth);
    ResultPanel = new QWidget(ResultSplitter);
    new QVBoxLayout(ResultPanel);
    ResultPanel->layout()->setContentsMargins(0, 0, 0, 0);
    ResultPanel->setMinimumHeight(MinimumResultHeight);
    ResultSplitter->addWidget(BindSplitter);
    ResultSplitter->addWidget(ResultPanel);
    ResultSplitter->setStretchFactor(0, 1);
    ResultSplitter->setStretchFactor(1, 0);
    ResultSplitter->SetControlledSize(resultHeight);
    if (isPreview)
        ResultSplitter->Collapse();
    BindFrame = new Tframe_bindv(BindPanel);
    new QVBoxLayout(BindPanel);
    BindPanel->layout()->setContentsMargins(0, 0, 0, 0);
    BindPanel->layout()->addWidget(BindFrame);
    BindSplitter->Collapse();
    BindPanel->hide();

    RowStore = std::make_unique<TGridList>();
    RebuildResultGrid();
    CreateEditor();
    CreatePopupList();
    CreateStatusHeader();
    Running = StopRequested = Queued = EditMode = ExplainPlanRequested = false;
    ImageIndex = -1;

    Script = std::make_unique<TOracleScript>();
    Script->AutoCommit = false;
    Script->ExitOnError = true;
    Script->ColWidth = ProgramSettings.MaxColumnWidth;
}

// A tab freed with its window, not closed, still owns the connection it opened.
TMyTabSheet::~TMyTabSheet()
{
    delete TabSession;
}

void TMyTabSheet::SetCoordinator(TMediator* coordinator)
{
    Coordinator = coordinator;
    NavFrame->SetCoordinator(coordinator);
    BindFrame->SetCoordinator(coordinator);
}

void TMyTabSheet::RebuildResultGrid()
{
    // The view goes before its model, and the model before the rows it reads.
    delete GridFrame;
    delete DataSource;
    RowStore->ClearRows();
    DataSource = new TUserDataSource(RowStore.get(), this);
    GridFrame = new TFrame_grid(DataSource, ResultPanel);
    ApplyFont(GridFrame->dbgrid, ProgramFont(), ProgramFontColor());
    auto* layout = static_cast<QVBoxLayout*>(ResultPanel->layout());
    if (!NavFrame) {
        NavFrame = new TFrame_gridnav(ResultPanel);
        layout->insertWidget(0, NavFrame);
    }
    layout->insertWidget(1, GridFrame, 1);
    NavFrame->SetGrid(GridFrame);
    NavFrame->SetCoordinator(Coordinator);
    connect(GridFrame, &TFrame_grid::PinResultRequested, this, [this] { PinTabResult(this); });
    connect(GridFrame, &TFrame_grid::CloseQueryRequested, this, [this] {
        if (Coordinator && Coordinator->MainForm)
            Coordinator->MainForm->mmCloseSheetClick();
    });
    connect(GridFrame, &TFrame_grid::CloseAllRequested, this, [this] {
        if (Coordinator && Coordinator->MainForm)
            Coordinator->MainForm->MyCloseAllPages(true);
    });
}

void TMyTabSheet::CreateEditor()
{
    auto* layout = new QVBoxLayout(EditorPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Editor = new TEditor(EditorPanel);
    Editor->setFocusPolicy(Qt::StrongFocus);
    // A right click in the editor opens the tab container's pop-up menu, not the editor's own.
    Editor->setContextMenuPolicy(Qt::NoContextMenu);
    // A few lines of text stay visible however small the window: the splitters give way to them.
    Editor->setMinimumSize(120, 4 * Editor->fontMetrics().height());
    layout->addWidget(Editor, 1);
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    connect(Editor, &QsciScintilla::textChanged, this, [this] {
        if (!SettingText)
            UpdateStatusLine();
    });
    connect(Editor, &QsciScintilla::cursorPositionChanged, this, [this] { FillStatusSections(); });
    connect(Editor, &TEditor::SearchMessageChanged, this,
            [this](const QString& message) { StatusHeader->SetSectionText(3, message); });
}

void TMyTabSheet::CreateStatusHeader()
{
    StatusHeader = new TStatusHeader(4, EditorPanel);
    EditorPanel->layout()->addWidget(StatusHeader);
    StatusHeader->SetFlat(TMediator::ThemesActive());
    StatusHeader->setEnabled(false);
    const int widths[] = {150, 100, 100, 100};
    for (int section = 0; section < 4; ++section)
        StatusHeader->SetSectionWidth(section, widths[section]);
    FillStatusSections();
}

void TMyTabSheet::FillStatusSections()
{
    StatusHeader->SetSectionText(0, QString("Row: %1 /Col: %2").arg(Editor->CaretLine()).arg(Editor->CaretColumn()));
    StatusHeader->SetSectionText(1, Editor->InsertMode() ? "Insert" : "Overwrite");
    StatusHeader->SetSectionText(2, Editor->Modified() ? "Modified" : QString());
}

void TMyTabSheet::UpdateStatusLine()
{
    FillStatusSections();
    if (Editor->Modified() && Coordinator && Coordinator->Project)
        Coordinator->Project->Modified = true;
    if (Coordinator && Coordinator->Pages && Coordinator->Pages->currentIndex() != 0)
        Coordinator->UpdateControls();
}

// The commit and rollback buttons follow the shown tab's session; a switch between two tabs on
// the main session leaves them as they are.
void TMyTabSheet::TabShow()
{
    const TMyTabSheet* last = Container->Sheet(Coordinator->LastShownPageIndex);
    const bool sameMainSession = last && !last->TabSession && !TabSession;
    Coordinator->LastShownPageIndex = PageIndex();
    if (!sameMainSession)
        Coordinator->UpdateTransactionButtons(TabSession ? TabSession : Coordinator->MainSession());
}

void TMyTabSheet::EditorKeyDown(int& key)
{
    if (!PopupKeyDown(key))
        key = 0;
    LastKey = key;
}

void TMyTabSheet::EditorKeyUp(int key)
{
    UpdateStatusLine();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        Editor->ResetActiveLineColor();
    LastKey = key;
}

void TMyTabSheet::EditorKeyPress()
{
    PopupTimer->stop();
    if (ProgramSettings.ShowPopup)
        PopupTimer->start(std::max(ProgramSettings.PopupDelay, 0));
    if (Coordinator && Coordinator->Pages->currentIndex() != 0)
        Coordinator->UpdateControls();
    StatusHeader->SetSectionText(3, QString());
    Editor->ResetActiveLineColor();
}

void TMyTabSheet::EditorClick()
{
    HidePopupList();
    UpdateStatusLine();
    Editor->ResetActiveLineColor();
}

bool TMyTabSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = key->key();
        EditorKeyDown(code);
        if (code == 0)
            return true;
        if (!key->text().isEmpty())
            EditorKeyPress();
    } else if (watched == Editor && event->type() == QEvent::KeyRelease) {
        EditorKeyUp(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == Editor->viewport() && event->type() == QEvent::MouseButtonRelease) {
        EditorClick();
    }
    return QWidget::eventFilter(watched, event);
}

// Loading text must not count as the user's change, which would mark the project modified.
void TMyTabSheet::SetEditorText(const QString& text)
{
    SettingText = true;
    Editor->LoadText(text);
    SettingText = false;
    FillStatusSections();
}

void TMyTabSheet::ClearUndoHistory()
{
    Editor->ClearUndoHistory();
    FillStatusSections();
}

void TMyTabSheet::FocusEditor()
{
    Editor->setFocus();
}

int TMyTabSheet::PageIndex() const
{
    return Container->indexOf(const_cast<TMyTabSheet*>(this));
}

// Frees the tab's children in an order where nothing outlives what it refers to; the page
// itself is freed by the caller.
void TMyTabSheet::DestroyTabControls()
{
    // The preview points at the node it shows without being that node's tab.
    if (QueryNode && QueryNode->Data()->TabId == TabId)
        QueryNode->Data()->TabId = -1;
    // The own session's load stops before the session goes.
    CancelTabDictionaryLoad();
    PopupTimer->stop();
    delete PopupList;
    PopupList = nullptr;
    Editor->removeEventFilter(this);
    Editor->viewport()->removeEventFilter(this);
    delete Editor;
    Editor = nullptr;
    Script.reset();
    delete TabSession;
    TabSession = nullptr;
    delete StatusHeader;
    StatusHeader = nullptr;
    delete NavFrame;
    NavFrame = nullptr;
    delete GridFrame;
    GridFrame = nullptr;
    delete DataSource;
    DataSource = nullptr;
    delete OutputMemo;
    OutputMemo = nullptr;
    RowStore->ClearRows();
    RowStore.reset();
    delete ResultSplitter;
    ResultSplitter = BindSplitter = nullptr;
    ResultPanel = EditorPanel = BindPanel = nullptr;
    BindFrame = nullptr;
    DefineList.clear();
}
