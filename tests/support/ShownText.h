#pragma once
// What a person reads in a tooltip or label: Qt shows text that looks like
// markup as markup, so the characters on screen are those of the rendering.
#include <QString>
#include <QTextDocument>

namespace testsupport {

inline QString ShownText(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

}  // namespace testsupport
