/*
 * Shows each message request as a modal QMessageBox over the active window and turns the pressed
 * button into the program's result code. InstallQtMessageHandler makes these boxes the program's
 * message handler.
 */
#include "platform/qt/qtmessages.h"

#include <QApplication>
#include <QMessageBox>

int QtMessageBoxes::Show(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    // An empty caption takes the application's title.
    box.setWindowTitle(QString::fromStdString(request.caption.empty() ? ApplicationTitle() : request.caption));
    box.setText(QString::fromStdString(request.text));
    switch (request.icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::None: break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    // Any answer other than Ok, Yes or No reads as mrCancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

void InstallQtMessageHandler()
{
    // Made on the first call and kept to the process's end, so a second call installs the same
    // handler again.
    static QtMessageBoxes handler;
    SetMessageHandler(&handler);
}
