#pragma once
// Mapnik as an in-process peer of the render benchmarks: features held in a memory
// datasource, one layer over them, drawn by Mapnik's AGG renderer into a square image
// whose pixels are the world units (0,0)-(size,size), y up. TRH_HAVE_MAPNIK is defined
// when libmapnik is available; the build sets TRH_NO_MAPNIK when it is not.
#if !defined(TRH_NO_MAPNIK) && __has_include(<mapnik/map.hpp>)
#define TRH_HAVE_MAPNIK 1
#include <mapnik/agg_renderer.hpp>
#include <mapnik/color.hpp>
#include <mapnik/expression.hpp>
#include <mapnik/feature.hpp>
#include <mapnik/feature_factory.hpp>
#include <mapnik/feature_type_style.hpp>
#include <mapnik/geometry.hpp>
#include <mapnik/image.hpp>
#include <mapnik/image_util.hpp>
#include <mapnik/layer.hpp>
#include <mapnik/map.hpp>
#include <mapnik/memory_datasource.hpp>
#include <mapnik/rule.hpp>
#include <mapnik/symbolizer.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/render/ImageCheck.h"

namespace mapnik_peer {

// Mapnik's image for the comparison with ours.
inline bench_peer::Picture PictureOf(const mapnik::image_rgba8& image) {
  return {image.bytes(), int(image.width()), int(image.height()), int(image.row_size()), true};
}

class Scene {
 public:
  explicit Scene(int size)
      : m_map(size, size),
        m_features(std::make_shared<mapnik::memory_datasource>(MemoryParameters())),
        m_context(std::make_shared<mapnik::context_type>()) {}

  // Adds a feature with the next id; the caller may set attributes on the result.
  mapnik::feature_impl& AddFeature(mapnik::geometry::geometry<double> geometry) {
    mapnik::feature_ptr f(mapnik::feature_factory::create(m_context, ++m_lastId));
    f->set_geometry(std::move(geometry));
    m_features->push(f);
    return *f;
  }

  // Styles are drawn in the order added, each as a full pass over the features.
  void AddStyle(mapnik::feature_type_style style) {
    const std::string name = "style" + std::to_string(m_styleNames.size());
    m_map.insert_style(name, std::move(style));
    m_styleNames.push_back(name);
  }

  // Completes the map once every feature and style is in; call once before Draw. A shift
  // of 0.5 moves the drawing half a pixel right and down, so that whole world units fall
  // on pixel centres.
  void Finish(double shift = 0) {
    mapnik::layer layer("features");
    layer.set_datasource(m_features);
    for (const std::string& name : m_styleNames) layer.add_style(name);
    m_map.add_layer(std::move(layer));
    m_map.set_background(mapnik::color(255, 255, 255));
    m_map.zoom_to_box(mapnik::box2d<double>(-shift, shift, m_map.width() - shift, m_map.height() + shift));
  }

  // Clears `image` (the map's size) to white and draws the layer into it.
  void Draw(mapnik::image_rgba8& image) const {
    mapnik::agg_renderer<mapnik::image_rgba8> renderer(m_map, image);
    renderer.apply();
  }

 private:
  static mapnik::parameters MemoryParameters() {
    mapnik::parameters params;
    params["type"] = "memory";
    return params;
  }

  mapnik::Map m_map;
  std::shared_ptr<mapnik::memory_datasource> m_features;
  mapnik::context_ptr m_context;
  mapnik::value_integer m_lastId = 0;
  std::vector<std::string> m_styleNames;
};

// A style of one rule holding one symbolizer.
template <class Symbolizer>
mapnik::feature_type_style OneRuleStyle(Symbolizer sym) {
  mapnik::rule rule;
  rule.append(std::move(sym));
  mapnik::feature_type_style style;
  style.add_rule(std::move(rule));
  return style;
}

// A line symbolizer of one colour, `width` pixels wide; dashed when `dashes` (dash and gap
// lengths in pixels) is not empty. Aliased, a pixel is covered or not: AGG's threshold
// gamma at one half.
inline mapnik::line_symbolizer LineSymbolizer(mapnik::color colour, double width, mapnik::dash_array dashes = {},
                                              bool aliased = false) {
  mapnik::line_symbolizer sym;
  mapnik::put(sym, mapnik::keys::stroke, colour);
  mapnik::put(sym, mapnik::keys::stroke_width, mapnik::value_double(width));
  if (!dashes.empty()) mapnik::put(sym, mapnik::keys::stroke_dasharray, std::move(dashes));
  if (aliased) {
    mapnik::put(sym, mapnik::keys::stroke_gamma_method, mapnik::GAMMA_THRESHOLD);
    mapnik::put(sym, mapnik::keys::stroke_gamma, mapnik::value_double(0.5));
  }
  return sym;
}

// A memory datasource of one line feature per point list, each point placed by `place`
// (a point to its x and y in the map's units).
template <class Lines, class Place>
std::shared_ptr<mapnik::memory_datasource> LineDatasource(const Lines& lines, Place&& place) {
  mapnik::parameters params;
  params["type"] = "memory";
  auto features = std::make_shared<mapnik::memory_datasource>(params);
  auto context = std::make_shared<mapnik::context_type>();
  mapnik::value_integer id = 0;
  for (const auto& points : lines) {
    mapnik::geometry::line_string<double> line;
    for (const auto& p : points) {
      const auto [x, y] = place(p);
      line.add_coord(x, y);
    }
    mapnik::feature_ptr f(mapnik::feature_factory::create(context, ++id));
    f->set_geometry(std::move(line));
    features->push(f);
  }
  return features;
}

}  // namespace mapnik_peer
#endif
