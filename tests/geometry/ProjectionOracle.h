#pragma once
// PROJ as a test oracle: one projection from a "+proj=..." definition, degrees in,
// metres out, and back.
#include <proj.h>

#include <string>

class ProjOracle {
 public:
  explicit ProjOracle(const std::string& definition)
      : m_ctx(proj_context_create()), m_pj(proj_create(m_ctx, definition.c_str())) {}
  ~ProjOracle() {
    if (m_pj) proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  ProjOracle(const ProjOracle&) = delete;
  ProjOracle& operator=(const ProjOracle&) = delete;

  bool ok() const { return m_pj != nullptr; }
  // (lon, lat) degrees -> (x, y) metres.
  void Forward(double lon, double lat, double& x, double& y) const {
    PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
    c = proj_trans(m_pj, PJ_FWD, c);
    x = c.xy.x;
    y = c.xy.y;
  }
  void Inverse(double x, double y, double& lon, double& lat) const {
    PJ_COORD c = proj_coord(x, y, 0, 0);
    c = proj_trans(m_pj, PJ_INV, c);
    lon = proj_todeg(c.lp.lam);
    lat = proj_todeg(c.lp.phi);
  }
  PJ* get() const { return m_pj; }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_pj;
};
