// The mini-map as the widget painter draws it: a round radar whose markers sit around the
// followed object with its heading up, switched-off markers left out.

#include "PaintedFrame.h"
#include "support/CountingAllocator.h"

#include "platform/services/MiniMap.h"
#include "platform/services/MiniMapMarker.h"

namespace painttest {
namespace {

constexpr rt::Rgba8 kBlack{0, 0, 0, 255};
constexpr rt::Color kGreen{0, 1, 0, 1};

TEST(MiniMapPaintTest, MarkersTurnWithTheFollowedObjectsHeading) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  rt::Engine engine;
  rt::Canvas* canvas = engine.CreateObject("Canvas")->AddComponent<rt::Canvas>();
  rt::GameObject* radar = engine.CreateObject("Radar", &canvas->transform());
  radar->AddComponent<rt::RectTransform>()->Place({0, 0}, {600, 600});
  rt::MiniMap* map = radar->AddComponent<rt::MiniMap>();
  map->rangeM = 50;
  rt::GameObject* walker = engine.CreateObject("Walker");
  map->player = &walker->transform();
  rt::GameObject* deer = engine.CreateObject("Deer");
  deer->transform().SetPosition({0, 0, 25});  // north, half the range away
  deer->AddComponent<rt::MiniMapMarker>()->color = kGreen;
  rt::GameObject* wreck = engine.CreateObject("Wreck");
  wreck->transform().SetPosition({25, 0, 0});  // east
  wreck->AddComponent<rt::MiniMapMarker>()->active = false;
  engine.Frame(0.2f);

  // Canvas points of the radar (centred on the canvas, 300 px radius, markers within 90% of it).
  const rt::Vec2 centre = canvas->referenceResolution * 0.5f;
  const float half = 300 * 0.9f * 0.5f;
  auto pixel = [&](const rt::Picture& p, rt::Vec2 canvasPoint) {
    const PaintedFrame::Box b = frame.ToPicture(rt::UiRect{canvasPoint, canvasPoint}, *canvas);
    return p.At(b.left, b.top);
  };
  const rt::Rgba8 green{0, 255, 0, 255};
  struct Case {
    const char* what;
    float walkerYaw;    // degrees
    rt::Vec2 deerAt;    // canvas offset from the centre where the deer's blip shows
  };
  for (const Case& c : {Case{"facing north: the deer is ahead", 0, {0, half}},
                        Case{"facing east: the deer is on the left", 90, {-half, 0}}}) {
    walker->transform().SetEulerAngles({0, c.walkerYaw, 0});
    const rt::Picture picture = frame.Paint(engine);
    PaintedFrame::Keep(picture, std::string("minimap-") + std::to_string(int(c.walkerYaw)) + ".png");
    EXPECT_TRUE(Near(pixel(picture, centre + c.deerAt), green)) << c.what;
    EXPECT_FALSE(Near(pixel(picture, centre - c.deerAt), green)) << c.what << ", not opposite";
    const rt::Vec2 wreckAt{c.deerAt.y, -c.deerAt.x};  // a quarter turn clockwise from the deer
    EXPECT_FALSE(Near(pixel(picture, centre + wreckAt), kBlack)) << "the disc is drawn there";
    EXPECT_FALSE(Near(pixel(picture, centre + wreckAt), green)) << "a switched-off marker is not shown";
    EXPECT_TRUE(Near(pixel(picture, centre + rt::Vec2{-280, 280}), kBlack)) << "the radar is round: its corners are empty";
  }
  frame.target->Bind();
  testsupport::AllocationCounter counter;
  rt::WidgetPainter::Of(engine).Paint(960, 540);
  EXPECT_EQ(counter.Count(), 0) << "painting the radar again allocates nothing";
}

}  // namespace
}  // namespace painttest
