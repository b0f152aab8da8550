#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/FolderListModel.h"
#include "platform/qt/QtApplication.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using Platform::FolderListModel;

struct FolderListModelTest : ::testing::Test {
  struct Application {
    Application() { Platform::QtApplication::ensure(); }  // the rows, not their icons
  } application;
  kvtest::TempDir dir;
  FolderListModel model{nullptr};

  std::string folder(const std::string& name) {
    const std::string path = dir.file(name);
    fs::create_directories(path);
    return path;
  }
  static void write(const std::string& path, size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.entry(row).name.toStdString());
    return out;
  }
  // Runs the loop until the condition holds or twenty seconds pass (a loaded sanitizer run lists slowly).
  template <class Until>
  static bool runUntil(Until until) {
    for (int i = 0; i < 4000 && !until(); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return until();
  }
  bool waitListed() {
    return runUntil([&] { return !model.loading(); });
  }
};

TEST_F(FolderListModelTest, ListsFoldersFirstInNaturalOrderWithoutHiddenEntries) {
  const std::string root = folder("a");
  for (const char* name : {"clip10.mp4", "Clip2.mp4", "clip1.wav", ".hidden", "b.txt"}) write(root + "/" + name, 3);
  fs::create_directories(root + "/sub");
  fs::create_directories(root + "/.cache");
  fs::create_symlink(root + "/missing", root + "/dangling");
  model.setFolder(QString::fromStdString(root));
  ASSERT_TRUE(waitListed());
  EXPECT_EQ(names(), (std::vector<std::string>{"sub", "b.txt", "clip1.wav", "Clip2.mp4", "clip10.mp4"}));
  EXPECT_TRUE(model.entry(0).folder);
  EXPECT_EQ(model.entry(1).size, 3);

  write(root + "/b.txt", 500);
  model.sort(FolderListModel::Size, Qt::DescendingOrder);
  // Descending reverses the whole order, folders included.
  write(root + "/big.bin", 1000);
  const std::vector<std::string> bySize{"big.bin", "b.txt", "clip10.mp4", "Clip2.mp4", "clip1.wav", "sub"};
  EXPECT_TRUE(runUntil([&] { return names() == bySize; }));
}

// The folder watch keeps the rows in line with the folder: a new file joins at its place, a removed one goes,
// a grown one shows its new size, and the rows in between are the same rows (a selection would stay).
TEST_F(FolderListModelTest, FolderChangesReachTheRows) {
  const std::string root = folder("w");
  for (const char* name : {"a.wav", "c.wav", "d.wav"}) write(root + "/" + name, 1);
  model.setFolder(QString::fromStdString(root));
  ASSERT_TRUE(waitListed());
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  write(root + "/b.wav", 1);
  fs::remove(root + "/d.wav");
  write(root + "/c.wav", 40);
  ASSERT_TRUE(runUntil([&] { return names() == std::vector<std::string>{"a.wav", "b.wav", "c.wav"} &&
                                    model.entry(2).size == 40; }));
  EXPECT_EQ(resets, 0);
}

// Switching folders while a big one is still being read: only the folder asked for last is ever listed.
TEST_F(FolderListModelTest, TheLastFolderAskedForWins) {
  const std::string big = folder("big"), small = folder("small");
  for (int i = 0; i < 20000; ++i) write(big + "/f" + std::to_string(i), 0);
  write(small + "/only.wav", 1);
  int rowsFromBig = 0;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    for (int row = first; row <= last; ++row) rowsFromBig += model.entry(row).name != "only.wav";
  });
  model.setFolder(QString::fromStdString(big));
  model.setFolder(QString::fromStdString(small));
  ASSERT_TRUE(waitListed());
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(names(), std::vector<std::string>{"only.wav"});
  EXPECT_EQ(rowsFromBig, 0);
}

// A big folder joins the model a batch per loop pass, not all in one pass, and all of it arrives.
TEST_F(FolderListModelTest, BigFoldersJoinInBatches) {
  const std::string big = folder("many");
  const int files = static_cast<int>(FolderListModel::kBatchRows) * 2 + 5;
  for (int i = 0; i < files; ++i) write(big + "/f" + std::to_string(i), 0);
  std::vector<int> batches;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { batches.push_back(last - first + 1); });
  model.setFolder(QString::fromStdString(big));
  ASSERT_TRUE(waitListed());
  EXPECT_EQ(model.rowCount(), files);
  EXPECT_EQ(batches.size(), 3u);
  EXPECT_LE(*std::max_element(batches.begin(), batches.end()), static_cast<int>(FolderListModel::kBatchRows));
  EXPECT_EQ(model.entry(0).name, "f0");
  EXPECT_EQ(model.entry(files - 1).name, QString::fromStdString("f" + std::to_string(files - 1)));
}

}  // namespace
