#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

// The application's fixed texts and the build's contact settings, for the views.
class AppInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString orderPhone READ orderPhone CONSTANT)
    Q_PROPERTY(QString website READ website CONSTANT)
public:
    static constexpr const char *kTitle = "TIRAVOND";

    explicit AppInfo(QObject *parent = nullptr) : QObject(parent) {}
    QString title() const { return QString::fromUtf8(kTitle); }
    QString orderPhone() const;
    QString website() const;
};

} // namespace tiravond
