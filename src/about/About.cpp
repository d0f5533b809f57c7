// The About window: the program's name, version and web address.
#include "About.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The build passes the project's version and web address (src/CMakeLists.txt).
#ifndef TARNWICK_VERSION_MAJOR
#error "TARNWICK_VERSION_MAJOR, _MINOR, _RELEASE and TARNWICK_HOMEPAGE come from the build"
#endif

namespace {
constexpr int TitleBarButtonsRoom = 160;
}

QString ProgramVersionText(int major, int minor, int release)
{
    return QString::number(major) + "." + QString::number(minor) + QString::number(release);
}

QString ProgramVersion()
{
    return ProgramVersionText(TARNWICK_VERSION_MAJOR, TARNWICK_VERSION_MINOR, TARNWICK_VERSION_RELEASE);
}

QString ProgramHomePage()
{
    return QStringLiteral(TARNWICK_HOMEPAGE);
}

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("About Tarnwick");
    setModal(true);

    lblProgramName = new QLabel("Tarnwick", this);
    QFont nameFont = lblProgramName->font();
    nameFont.setPointSize(nameFont.pointSize() * 2);
    nameFont.setBold(true);
    lblProgramName->setFont(nameFont);
    lblProgramName->setAlignment(Qt::AlignCenter);

    lblVersion = new QLabel("Version " + ProgramVersion(), this);
    lblVersion->setAlignment(Qt::AlignCenter);

    const QString address = ProgramHomePage();
    lblWebLink = new QLabel(QString("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    lblWebLink->setAlignment(Qt::AlignCenter);
    lblWebLink->setTextFormat(Qt::RichText);
    lblWebLink->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lblWebLink->setOpenExternalLinks(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setText("OK");
    btnOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblProgramName);
    layout->addWidget(lblVersion);
    layout->addWidget(lblWebLink);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog is as small as its contents allow; it stays wide enough for a window manager to
    // show its whole title beside the title bar's buttons.
    layout->addStrut(fontMetrics().horizontalAdvance(windowTitle()) + TitleBarButtonsRoom);
}
