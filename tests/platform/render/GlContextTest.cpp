// The headless context draws into an off-screen target whose pixels read back top row
// first, and become a PNG file.

#include "platform/render/GlContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Paints the whole target blue, then its upper half red. The scissor box limits glClear, so it is
// switched off again before reading.
TEST(GlContextTest, ATargetClearedInTwoHalvesReadsBackTopRowFirstAndWritesAPng) {
  std::string whyNot;
  auto gl = rt::HeadlessGl::Create(whyNot);
  ASSERT_NE(gl, nullptr) << whyNot;
  rt::RenderTarget target(64, 32);
  target.Bind();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 16, 64, 16);  // GL counts rows from the bottom: this is the top half
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  rt::Picture picture = target.Read();
  ASSERT_EQ(picture.width, 64);
  ASSERT_EQ(picture.height, 32);
  // Picture row y is GL row 31 - y: row 2 is GL row 29, inside the red rows 16 to 31, and row 30
  // is GL row 1, which stayed blue.
  EXPECT_EQ(picture.At(10, 2), (rt::Rgba8{255, 0, 0, 255})) << "the top rows come first";
  EXPECT_EQ(picture.At(10, 30), (rt::Rgba8{0, 0, 255, 255}));

  const auto file = std::filesystem::temp_directory_path() / "wr-glcontext-test.png";
  ASSERT_TRUE(rt::WritePng(picture, file.string(), whyNot)) << whyNot;
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  std::filesystem::remove(file);
  // The folder does not exist, so writing must fail and whyNot must name the file and the problem.
  EXPECT_FALSE(rt::WritePng(picture, "/no/such/folder/x.png", whyNot));
  EXPECT_NE(whyNot.find("/no/such/folder/x.png: cannot be written"), std::string::npos) << whyNot;
}

TEST(GlContextTest, AContextKeepsDrawingWhenAnotherOneEnds) {
  std::string whyNot;
  auto first = rt::HeadlessGl::Create(whyNot);
  ASSERT_NE(first, nullptr) << whyNot;
  auto second = rt::HeadlessGl::Create(whyNot);
  ASSERT_NE(second, nullptr) << whyNot;
  first.reset();
  // GL calls need a current context, and the one ended above may have been current, so the second
  // is chosen before the target is made.
  second->MakeCurrent();
  rt::RenderTarget target(8, 8);
  target.Bind();
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(target.Read().At(4, 4), (rt::Rgba8{0, 255, 0, 255})) << "the shared display outlives the first context";
}

}  // namespace
