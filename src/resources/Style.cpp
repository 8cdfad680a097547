/*
 * Turns a named pair of compiled-in resources, a JSON definition and a style sheet, into the
 * application's look. applyStyle() registers the resources, has loadLook() build a complete Look,
 * and then hands its three parts to the QApplication. The helpers report a problem by throwing
 * AppError, which applyStyle() turns into a logged warning, an error box and a false result.
 */
#include "resources/Style.h"

#include "core/AppError.h"
#include "core/ErrorBox.h"
#include "resources/ProgramResources.h"

#include <QApplication>
#include <QColor>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <optional>

namespace {

struct Look {
    // Owned here until applyStyle() releases it to QApplication, which takes ownership. A look
    // refused half-way deletes its style with it.
    std::unique_ptr<QStyle> base;
    QPalette palette;
    QString sheet;
};

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("%1 is missing").arg(path));
    return file.readAll();
}

QPalette::ColorRole roleNamed(const QString &name)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    bool ok = false;
    const int value = roles.keyToValue(name.toLatin1().constData(), &ok);
    // The enum's own keys include NoRole and NColorRoles, so a name can resolve and still be no
    // colour slot.
    if (!ok || value < 0 || value >= QPalette::NColorRoles || value == QPalette::NoRole)
        throw AppError(QStringLiteral("unknown colour role '%1'").arg(name));
    return static_cast<QPalette::ColorRole>(value);
}

// Sets the colours of one JSON object ({"Role": "#rrggbb", ...}) in the given group.
void setColours(QPalette &palette, QPalette::ColorGroup group, const QJsonObject &definition,
                const QString &key)
{
    const QJsonValue value = definition.value(key);
    // A missing group is allowed and leaves the palette as it is; a key holding another JSON type,
    // null included, is refused below.
    if (value.isUndefined())
        return;
    if (!value.isObject())
        throw AppError(QStringLiteral("'%1' is not an object").arg(key));
    const QJsonObject colours = value.toObject();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        // toString() gives an empty string for a number or an object, which is no valid colour, so
        // such values are refused too.
        const QColor colour(it.value().toString());
        if (!colour.isValid())
            throw AppError(QStringLiteral("'%1' in '%2' is no colour").arg(it.key(), key));
        palette.setColor(group, roleNamed(it.key()), colour);
    }
}

// A look is applied whole or not at all: loadLook() finds every reason to refuse it (thrown as
// AppError) before anything changes.
Look loadLook(const QString &name)
{
    const QString stem = QStringLiteral(":/styles/") + name;

    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(readResource(stem + QStringLiteral(".json")), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AppError(
            QStringLiteral("the definition is not a JSON object: %1").arg(parseError.errorString()));
    const QJsonObject definition = document.object();

    Look look;
    const QString baseName = definition.value(QStringLiteral("base")).toString();
    look.base.reset(QStyleFactory::create(baseName));
    if (!look.base)
        throw AppError(QStringLiteral("no base style '%1'").arg(baseName));

    look.palette = look.base->standardPalette();
    // QPalette::All writes the active, inactive and disabled groups alike, so the two narrower
    // groups must follow it. Set earlier, their colours would be overwritten.
    setColours(look.palette, QPalette::All, definition, QStringLiteral("palette"));
    setColours(look.palette, QPalette::Inactive, definition, QStringLiteral("inactive"));
    setColours(look.palette, QPalette::Disabled, definition, QStringLiteral("disabled"));

    look.sheet = QString::fromUtf8(readResource(stem + QStringLiteral(".qss")));
    return look;
}

}   // namespace

bool applyStyle(QApplication &app, const QString &name)
{
    ensureProgramResources();
    Look look;
    try {
        look = loadLook(name);
    } catch (const AppError &e) {
        qWarning().noquote() << "look" << name << "unusable:" << e.message();
        ErrorBox::show(QStringLiteral("Style '%1' not found").arg(name));
        return false;
    }
    // Style first: setting a style resets the application palette to the style's own.
    app.setStyle(look.base.release());
    app.setPalette(look.palette);
    app.setStyleSheet(look.sheet);
    return true;
}
