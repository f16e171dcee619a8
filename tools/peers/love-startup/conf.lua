function love.conf(t) t.window.width = 800; t.window.height = 600; t.window.vsync = os.getenv("QM_PLAY") and 1 or 0; t.window.title = "Tinderloft: The Garden Key" end
