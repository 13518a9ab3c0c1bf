// A file written by a document writer given its name, for the file-write
// check to see (shell/RenameSavesTest.cpp); built for it alone, never linked.
#include <QString>
#include <QTextDocument>
#include <QTextDocumentWriter>

bool PlantedDocumentWrite(const QTextDocument& document, const QString& name)
{
    return QTextDocumentWriter(name).write(&document);
}
