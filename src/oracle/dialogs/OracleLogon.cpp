// The logon dialog's fields, its logon and the history with the keyring behind it.
#include "oracle/dialogs/OracleLogon.h"

#include "oracle/EmbeddedDatabases.h"
#include "oracle/EmbeddedDriver.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/PasswordKeyring.h"
#include "oracle/TnsNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// An editable list whose text is selected when the user tabs into it, as a line edit's is, so
// that typing replaces a prefilled value instead of adding to it.
class TLogonComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QComboBox::focusInEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (lineEdit() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::ShortcutFocusReason))
            lineEdit()->selectAll();
    }
};

// The keyring's absence, and its refusal to store a password, are told once per program run,
// not at every logon.
bool KeyringAbsenceTold = false;
bool KeyringRefusalTold = false;

// How long the keyring may think before the dialog says that it waits.
constexpr int KeyringPatienceMs = 300;

constexpr int FieldCharacters = 30;

const QStringList ConnectAsChoices = {QStringLiteral("Normal"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")};
}

TOracleLogon::TOracleLogon(QWidget* parent)
    : QDialog(parent)
    , UserName(new TLogonComboBox(this))
    , Password(new QLineEdit(this))
    , Database(new TLogonComboBox(this))
    , ConnectAs(new QComboBox(this))
    , DatabaseLabel(new QLabel("&Database", this))
    , ConnectAsLabel(new QLabel("Connect &as", this))
    , Notice(new QLabel(this))
    , KeyringNotice(new QLabel(this))
    , Error(new QLabel(this))
{
    setObjectName("OracleLogon");
    setModal(true);
    // Completion would turn a typed "DEMO" into a longer history entry behind the user's back.
    // The fields' width never follows their entries, so that a very long database name in the
    // history cannot widen the dialog beyond the screen.
    for (QComboBox* box : {UserName, Database}) {
        box->setEditable(true);
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(FieldCharacters);
        box->setMinimumWidth(240);
    }
    UserName->setObjectName("UserName");
    Password->setObjectName("Password");
    Database->setObjectName("Database");
    ConnectAs->setObjectName("ConnectAs");
    Password->setEchoMode(QLineEdit::Password);
    ConnectAs->addItems(ConnectAsChoices);

    auto* form = new QFormLayout;
    auto* userLabel = new QLabel("&User name", this);
    userLabel->setBuddy(UserName);
    auto* passwordLabel = new QLabel("&Password", this);
    passwordLabel->setBuddy(Password);
    DatabaseLabel->setBuddy(Database);
    ConnectAsLabel->setBuddy(ConnectAs);
    form->addRow(userLabel, UserName);
    form->addRow(passwordLabel, Password);
    form->addRow(DatabaseLabel, Database);
    form->addRow(ConnectAsLabel, ConnectAs);

    for (QLabel* label : {Notice, KeyringNotice, Error}) {
        label->setWordWrap(true);
        label->hide();
    }
    Error->setObjectName("LogonError");
    Error->setStyleSheet("color: #b00000");
    Notice->setObjectName("LogonNotice");
    KeyringNotice->setObjectName("KeyringNotice");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TOracleLogon::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TOracleLogon::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Notice);
    layout->addWidget(KeyringNotice);
    layout->addWidget(Error);
    layout->addWidget(buttons);

    setTabOrder(UserName, Password);
    setTabOrder(Password, Database);
    setTabOrder(Database, ConnectAs);
    setTabOrder(ConnectAs, buttons);

    connect(UserName, &QComboBox::activated, this, &TOracleLogon::FillFromHistory);
    connect(Database, &QComboBox::editTextChanged, this, &TOracleLogon::ShowEmbeddedNotice);
}

TOracleLogon::~TOracleLogon() = default;

int TOracleLogon::exec()
{
    if (!Prepared)
        Prepare();
    return QDialog::exec();
}

void TOracleLogon::showEvent(QShowEvent* event)
{
    if (!Prepared)
        Prepare();
    QDialog::showEvent(event);
}

// Fills the fields from the history and the options, once, when the dialog is first shown.
void TOracleLogon::Prepare()
{
    Prepared = true;
    const bool withHistory = Options & ldLogonHistory;
    History = withHistory && !HistoryFile.isEmpty() ? ReadLogonHistory(HistoryFile, HistorySize) : QList<TLogonEntry>();

    DatabaseLabel->setVisible(Options & ldDatabase);
    Database->setVisible(Options & ldDatabase);
    ConnectAsLabel->setVisible(Options & ldConnectAs);
    ConnectAs->setVisible(Options & ldConnectAs);
    if (Options & ldDatabaseList)
        Database->addItems(LogonDatabaseChoices(History, TnsNamesAliases(TnsNamesFile()), EmbeddedDatabaseFolder()));
    Database->setEditText(QString());

    // The keyring is asked in the background: a slow one must not hold up the dialog. Its first
    // answer tells whether it works and brings the password of the last logon.
    if (withHistory && HistoryWithPassword) {
        KeyringAsking = true;
        // Said only when the wait is long enough to notice.
        QTimer::singleShot(KeyringPatienceMs, this, [this] {
            if (!KeyringAsking)
                return;
            KeyringNotice->setText("Waiting for the desktop keyring: the password is saved only once it answers.");
            KeyringNotice->show();
            FitHeight();
        });
        const QString key = History.isEmpty() ? QStringLiteral("probe") : History.first().Key();
        TPasswordKeyring::ReadInBackground(key, this,
                                           [this, key](const TKeyringRead& answer) { KeyringAnswered(key, answer); });
    }

    for (const TLogonEntry& entry : History)
        UserName->addItem(entry.Key());
    if (History.isEmpty())
        UserName->setEditText(QString());
    else
        FillFromHistory(0);
    ShowEmbeddedNotice();
    UserName->setFocus();
    UserName->lineEdit()->selectAll();
}

void TOracleLogon::FillFromHistory(int index)
{
    if (index < 0 || index >= History.size())
        return;
    const TLogonEntry& entry = History[index];
    UserName->setEditText(entry.User);
    Database->setEditText(entry.Database);
    ConnectAs->setCurrentIndex(entry.Role.isEmpty() ? 0 : std::max<int>(0, ConnectAsChoices.indexOf(entry.Role)));
    Password->setText(entry.Password);
    if (entry.Password.isEmpty() && HistoryWithPassword && KeyringAnswers) {
        const QString key = entry.Key();
        TPasswordKeyring::ReadInBackground(key, this, [this, key](const TKeyringRead& stored) {
            if (stored.Status == TKeyringStatus::Ok)
                OfferPassword(key, stored.Password);
        });
    }
}

void TOracleLogon::KeyringAnswered(const QString& key, const TKeyringRead& answer)
{
    KeyringAsking = false;
    KeyringAnswers = answer.Status != TKeyringStatus::Unavailable;
    KeyringNotice->hide();
    if (!KeyringAnswers && !KeyringAbsenceTold) {
        KeyringAbsenceTold = true;
        KeyringNotice->setText("No desktop keyring answers, so the password will not be saved.");
        KeyringNotice->show();
    }
    if (answer.Status == TKeyringStatus::Ok)
        OfferPassword(key, answer.Password);
    ShowEmbeddedNotice();
}

void TOracleLogon::OfferPassword(const QString& key, const QString& password)
{
    if (TypedEntry().Key() == key && Password->text().isEmpty())
        Password->setText(password);
}

void TOracleLogon::ShowEmbeddedNotice()
{
    Notice->setText(EmbeddedLogonNotice(HistoryWithPassword && KeyringAnswers));
    Notice->setVisible(IsEmbeddedDatabase(Database->currentText().trimmed()));
    FitHeight();
}

// A notice shown or hidden changes the height the dialog needs at its width (the notices wrap);
// the dialog grows rather than squeezing its fields, and gives the room back.
// Before the dialog first shows, its size is still to be made from its contents.
void TOracleLogon::FitHeight()
{
    if (!isVisible())
        return;
    layout()->activate();
    int needed = layout()->totalMinimumSize().height();
    if (layout()->hasHeightForWidth())
        needed = std::max(needed, layout()->totalHeightForWidth(width()));
    setMinimumHeight(needed);
    if (height() != needed)
        resize(width(), needed);
}

TLogonEntry TOracleLogon::TypedEntry() const
{
    TLogonEntry entry;
    entry.User = UserName->currentText().trimmed();
    entry.Database = Database->currentText().trimmed();
    entry.Role = ConnectAs->currentIndex() > 0 ? ConnectAs->currentText() : QString();
    return entry;
}

// SQL*Plus's "user/password@database as ROLE" typed into the user field is spread over the
// fields, so the password ends up only in the password field (and from there in the keyring),
// never in the history file or the session tree's caption.
void TOracleLogon::SplitConnectString()
{
    const QString typed = UserName->currentText().trimmed();
    if (!typed.contains('/') && !typed.contains('@'))
        return;
    const TLogonEntry entry = ParseLogonEntry(typed);
    UserName->setEditText(entry.User);
    if (!entry.Password.isEmpty())
        Password->setText(entry.Password);
    if (!entry.Database.isEmpty())
        Database->setEditText(entry.Database);
    if (!entry.Role.isEmpty())
        ConnectAs->setCurrentIndex(std::max<int>(0, ConnectAsChoices.indexOf(entry.Role)));
}

void TOracleLogon::accept()
{
    SplitConnectString();
    if (Options & ldAuto) {
        if (!Session)
            return;
        const TLogonEntry typed = TypedEntry();
        if (!ConfirmNewDatabase(typed.Database))
            return;
        try {
            Session->LogOn(typed.User, Password->text(), typed.Database, typed.Role);
        } catch (const std::exception& failure) {
            Error->setText(QString::fromUtf8(failure.what()));
            Error->show();
            FitHeight();
            return;
        }
    }
    QDialog::accept();
}

// A named embedded database that does not exist is created only when the user says so; No goes
// back to the Database field with its text selected for correcting.
bool TOracleLogon::ConfirmNewDatabase(const QString& database)
{
    const QString missing = MissingEmbeddedDatabaseName(database);
    if (missing.isEmpty())
        return true;
    if (AskYesNo && AskYesNo(QStringLiteral("The database %1 does not exist. Create it?").arg(missing)))
        return true;
    Database->setFocus(Qt::OtherFocusReason);
    Database->lineEdit()->selectAll();
    return false;
}

void TOracleLogon::done(int result)
{
    if (Options & ldLogonHistory && !HistoryFile.isEmpty()) {
        if (result == QDialog::Accepted) {
            const TLogonEntry typed = TypedEntry();
            RewriteHistory(&typed);
        } else {
            RewriteHistory(nullptr);
        }
    }
    QDialog::done(result);
}

// The section is rewritten after every dialog, without a password: the typed password and any
// password an old entry still carried go to the keyring when it answers and passwords are to
// be kept, and are dropped otherwise. Entries that fall out of the history lose their stored
// password too.
void TOracleLogon::RewriteHistory(const TLogonEntry* latest)
{
    QList<TLogonEntry> entries = latest ? WithLatestLogon(History, *latest, HistorySize) : History;
    const bool keepPasswords = HistoryWithPassword && KeyringAnswers;
    bool refused = false;
    if (keepPasswords) {
        if (latest && !Password->text().isEmpty())
            refused |= TPasswordKeyring::Write(latest->Key(), Password->text()) != TKeyringStatus::Ok;
        for (const TLogonEntry& entry : entries)
            if (!entry.Password.isEmpty())
                refused |= TPasswordKeyring::Write(entry.Key(), entry.Password) != TKeyringStatus::Ok;
        for (const TLogonEntry& old : History)
            if (std::none_of(entries.begin(), entries.end(), [&](const TLogonEntry& kept) { return kept.SameLogon(old); }))
                TPasswordKeyring::Remove(old.Key());
    }
    for (TLogonEntry& entry : entries)
        entry.Password.clear();
    HistoryWriteError.clear();
    try {
        WriteLogonHistory(HistoryFile, entries);
    } catch (const std::exception& failure) {
        HistoryWriteError = QString::fromUtf8(failure.what());
    }
    if (refused && !KeyringRefusalTold) {
        KeyringRefusalTold = true;
        if (!HistoryWriteError.isEmpty())
            HistoryWriteError += '\n';
        HistoryWriteError += "The desktop keyring refused to store the password, so it will not be offered at the next logon.";
    }
    History = entries;
    Password->clear();
}
