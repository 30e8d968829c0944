// The square-wave renderer (placeholder).
