// How the web-server add-on and a program know each other as this user's.
// The link is a local socket in the user's private runtime folder, named by
// its link number; each side takes the other's account from the kernel and
// hangs up on any other account. Beside it, at its start the add-on writes
// a fresh random key into the same folder (a file only this user may read).
// A program that connects sends a random challenge as its first line; the
// add-on's first line back is the challenge's HMAC-SHA256 under the key, in
// hexadecimal, its second a challenge of its own, which the program answers
// with its proof. Neither side takes anything the other says before its
// proof, and neither signs anything but a plain challenge of its own side's
// form: a challenge reflected to the other side never yields a proof.
#pragma once

#include "platform/RuntimeFolder.h"

#include <QByteArray>
#include <QString>

// The key file and the link's socket of the add-on with the link number.
QString WebLinkKeyPath(int port);
QString WebLinkSocketPath(int port);
// Writes a fresh key for the port (mode 0600, written beside and renamed);
// the key, or empty with errno set when it cannot be written.
QByteArray WriteWebLinkKey(int port);
// The key of the port; empty when there is none, or the file is not this
// user's own regular file that only this user may read.
QByteArray ReadWebLinkKey(int port);
// A fresh random challenge (hexadecimal).
QByteArray WebLinkChallenge();
// Exactly the form WebLinkChallenge gives (32 lower-case hexadecimal digits).
bool IsWebLinkChallenge(const QByteArray& text);
// The add-on's proof of a challenge under a key (hexadecimal); empty for an
// empty key or a text that is not a plain challenge.
QByteArray WebLinkProof(const QByteArray& key, const QByteArray& challenge);
// The program's proof: made under the same key from another text, so that
// neither side's proof ever answers the other side's challenge; empty as
// the add-on's.
QByteArray WebLinkProgramProof(const QByteArray& key, const QByteArray& challenge);
// What an action of the link's pages carries: made by both sides from the
// key and both challenges, written by the program into its own action links
// and forms only, never sent over the link.
QByteArray WebLinkActionKey(const QByteArray& key, const QByteArray& programChallenge,
                            const QByteArray& addOnChallenge);
