// Headers nearly every test source parses, precompiled once per test target:
// GoogleTest and QTest cost more to parse than most test files themselves.
#pragma once
#include "cmake/qt_pch.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
