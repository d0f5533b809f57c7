// The Oracle home selector and the home step of a logon.
#include "settings/HomeSelector.h"

#include "oracle/OciLibrary.h"
#include "oracle/OracleError.h"
#include "oracle/OracleHomes.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Loads the library for the selected home name; a failure is shown and reported as false.
bool InitializeReported()
{
    try {
        InitializeOciLibrary();
        return true;
    } catch (const TOracleError& error) {
        Dialogs().MessageBox(error.Message(), TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
}

} // namespace

TfrmOraHomeSelector::TfrmOraHomeSelector(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Oracle Home Selector");
    HomeList = new QListWidget(this);
    HomeList->setObjectName("HomeList");
    HomeList->setSelectionMode(QAbstractItemView::SingleSelection);
    btnOk = new QPushButton("&Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HomeList);
    layout->addLayout(buttons);
    resize(420, 240);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The OK result is set whether or not the library loads; the failure has been reported.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        btnOkClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(HomeList, &QListWidget::itemDoubleClicked, this, [this] { HomeListDblClick(); });
    FormCreate();
    HomeList->setFocus();
}

void TfrmOraHomeSelector::FormCreate()
{
    try {
        ReleaseOciLibrary();
        InitializeOciLibrary();
    } catch (const TOracleError&) {
        // Tried once more below, after the list is filled; that attempt reports the failure.
    }
    for (const TOracleHome& home : InstalledOracleHomes())
        HomeList->addItem(home.Name);
    QString failure;
    try {
        InitializeOciLibrary();
    } catch (const TOracleError& error) {
        failure = error.Message();
    }
    const QList<QListWidgetItem*> current = HomeList->findItems(OracleHomeName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!current.isEmpty())
        HomeList->setCurrentItem(current.first());
    if (!failure.isEmpty())
        Dialogs().MessageBox(failure, TMsgIcon::Error, TMsgButtons::Ok);
}

bool TfrmOraHomeSelector::btnOkClick()
{
    ReleaseOciLibrary();
    if (const QListWidgetItem* item = HomeList->currentItem(); item && item->isSelected())
        SetOracleHomeName(item->text());
    return InitializeReported();
}

void TfrmOraHomeSelector::HomeListDblClick()
{
    // A home that fails to load keeps the selector open so that another can be chosen.
    if (btnOkClick())
        accept();
}

void SelectOracleHomeForLogon(bool noOracleClient)
{
    SetOracleHomeName(ProgramSettings.OraHome);
    if (!ProgramSettings.ShowOraHome || noOracleClient)
        return;
    TfrmOraHomeSelector selector(DialogParent());
    Dialogs().Execute(selector);
}
